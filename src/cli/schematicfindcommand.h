#pragma once

/// @brief `parvix-cli schematic-find`: where a name is written in a schematic PDF, found as the
/// viewer's schematic window finds it.
///
///   parvix-cli schematic-find PDF TEXT [--whole-word] [--match-case] [--password-file FILE]
///
/// Prints one JSON object: "file", "text", "whole_word", "match_case", "pages" (of the PDF),
/// "count" and "results", one per hit in page order, then in the order of the page's text:
/// "page" (1-based), "rect" [x, y, width, height] in PDF points from the page's top-left corner,
/// rounded to two decimals, "rects" (one such per line of text the hit covers: a name wrapped over
/// two lines has two) and "context" (the hit with a few words around it). Without --match-case
/// letter case does not matter; with --whole-word a hit's neighbours are no letters, digits or
/// '_'. A PDF with a password takes it from the first line of FILE.

#include "schematicmodule.h"

#include <QJsonObject>
#include <QStringList>

namespace parvix::cli {

/// The usage lines of the command.
extern const char* const kSchematicFindUsage;

struct SchematicFindArgs {
    SchematicFindRequest request;
    QString passwordFile;
};

/// Parse the arguments after the command: PDF, TEXT and the options. Throw UsageError for a wrong
/// option or a missing or extra argument.
SchematicFindArgs parseSchematicFindArgs(const QStringList& args);

/// The answer (see above) through the schematic module. Throws parvix::Error naming the file when
/// the PDF or the password file cannot be read.
QJsonObject schematicFindAnswer(const SchematicFindArgs& args);

} // namespace parvix::cli
