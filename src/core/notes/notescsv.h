#pragma once

/// @brief Notes in and out as files for other programs: the export of all notes as CSV (RFC
/// 4180) or JSON, and the import of a measurement round from CSV.

#include "notes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace parvix {

class Board;

/// One CSV line of `fields`: fields with a comma, a quote, a line break or a leading or trailing
/// blank quoted, quotes doubled, ended by CR LF.
QString csvLine(const QStringList& fields);

/// @brief One record of a CSV text and the line it starts on (1-based).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

/// Splits CSV text (RFC 4180; LF or CR LF line ends, a UTF-8 byte order mark skipped) into
/// records. Throws FormatError naming `source` and the line for a quote left open or text after
/// a closing quote.
std::vector<CsvRecord> parseCsv(const QByteArray& data, const QString& source);

/// All live notes as CSV, a header line first: on, name, state, text, and per kind its value,
/// expected value and tolerance (values in volts and ohms, tolerances as typed), modified (UTC,
/// ISO 8601).
QString notesCsv(const NoteBook& book);
/// All live notes as one JSON object: {"notes": [...]} with each note's state worked out.
QJsonObject notesExportJson(const NoteBook& book);

/// @brief What the names of a round's points are checked against: a pin name, else a net name.
struct PointNames {
    std::function<bool(const QString&)> isPin;
    std::function<bool(const QString&)> isNet;
};
/// The pins and nets of a loaded board, compared ignoring letter case.
PointNames pointNamesOf(const Board& board);

/// Reads a measurement round: one point a line as "point,kind[,expected[,tolerance]]", where
/// point names a pin (designator-pin) or else a net, kind is voltage (V), diode (D) or
/// resistance (R, ohm), expected a value with its unit and tolerance a value or "N%". A first
/// line beginning "point" is a header; blank lines and lines beginning "#" are skipped.
/// On success `book` gets the round (in file order) and each point's expected value and
/// tolerance, stamped `now`; measured values and texts stay. A file with any bad line changes
/// nothing: FormatError names the file and every bad line ("FILE:LINE: reason").
/// Returns the number of points read.
std::size_t importRound(NoteBook& book, const QByteArray& data, const QString& source,
                        const PointNames& names, std::int64_t now);

} // namespace parvix
