#pragma once

/// @brief The name rules of a layout's inputs: which files are archives, which files or members
/// are neutral-file and bill-of-materials candidates, and how a companion table's name follows
/// from the neutral file's name. Letters are compared ignoring case throughout.

#include <QString>

namespace parvix {

/// True when the text from the last "." of the file name on, lowered, begins with ".zip"
/// (".zip", ".zips", ".zip-px", ".zipfoo"); the folder part of `path` plays no role.
bool isArchivePath(const QString& path);

/// Bill-of-materials candidate: the name ends in ".bom".
bool isBomName(const QString& name);

/// The three neutral-file name forms: "*.rte", "pins*", "*_rte.txt".
bool isRteName(const QString& name);
bool isPinsName(const QString& name);
bool isRteTxtName(const QString& name);
/// Any of the three.
bool isNeutralName(const QString& name);

/// The file a layout's folder is opened through, as though it had been picked in the open dialog:
/// the folder's first neutral-file candidate in the order the choice dialog lists them (the
/// choice dialog then offers them all, as after the dialog). Empty when the folder holds none or
/// cannot be read.
QString neutralFileInFolder(const QString& folder);

/// The companion table's name for a neutral name and a kind ("brd", "pad", "sym", "comp",
/// "props", compared ignoring case). "pins…" has its first four letters replaced by "layers",
/// "pads", "geoms", "comps" or "props"; "…_rte.txt" and "….rte" have that ending replaced by
/// "_brd.txt"/".brd", "_pad.txt"/".pad", "_sym.txt"/".sym" (no "comp" or "props" companion).
/// The rest of the name keeps its own letters; the new part is lower case. Empty when the name
/// has none of the three forms, the kind is unknown, or the form has no companion of that kind.
QString companionName(const QString& neutralName, const QString& kind);

/// A file or member name as a message shows it: control characters (a line break, an escape
/// sequence, a NUL) and invisible format characters written as escapes ("\\n", "\\x1b",
/// "\\u202e"), so that a name cannot break a message's lines or hide part of it. Everything else,
/// a folder separator included, stays as it is.
QString displayName(const QString& name);

} // namespace parvix
