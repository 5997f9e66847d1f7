#pragma once

/// @brief The parts list as values: the order it is sorted in and the text that
/// "Copy all to Clipbrd" puts on the clipboard. The windows only show and copy what these give.
///
/// Sorting compares texts with the locale's collation, letter case significant (tertiary
/// strength: "r1" and "R1" differ, lower case first where only the case differs), numbers as
/// text (10.5 before 9), punctuation not ignored. On Linux this is ICU's collation for the
/// locale through QCollator; for the "C" locale it is plain UTF-16 code-unit order.

#include "../parsers/bomreconcile.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace parvix {

/// The collation the parts list sorts with.
QCollator bomCollator(const QLocale& locale = QLocale());

/// The text a row is sorted by for a column: the caption for column 0, sub-item column-1
/// otherwise, empty when the row has no such sub-item.
const QString& bomSortKey(const BomRow& row, int column);

/// The order that sorts rows ascending by one column: positions into `rows`. Rows with equal keys
/// keep their order.
std::vector<std::size_t> bomSortOrder(const std::vector<BomRow>& rows, int column,
                                      const QCollator& collator = bomCollator());

/// Sorts rows ascending by one column. Rows with equal keys keep their order, so sorting by the
/// same column again changes nothing.
void sortBomRows(std::vector<BomRow>& rows, int column, const QCollator& collator = bomCollator());

/// Sorts rows as the parts list shows them after "View &BOM" (by the first column) and then a
/// click on `column`: ties on `column` stay in the order of their designators.
void sortBomRowsAsViewed(std::vector<BomRow>& rows, int column,
                         const QCollator& collator = bomCollator());

/// The first row, from the top, whose caption is `designator` ignoring letter case (model bytes),
/// or nullopt.
std::optional<std::size_t> rowOfDesignator(const std::vector<BomRow>& rows,
                                           std::string_view designator);

/// The date and time as the part-list text shows them: the locale's short date and its long time
/// without the time zone, separated by a blank.
QString partListDateTime(const QDateTime& when, const QLocale& locale = QLocale());

/// The text "Copy all to Clipbrd" exports: the header naming `neuFileName` and `dateTime`, the
/// column captions, then one line per row in the order given (the list's current order; "View
/// &BOM" shows it sorted by column 0). Fields are TAB-separated, lines end with CR LF.
QString partListText(const std::vector<BomRow>& rows, const QString& neuFileName,
                     const QString& dateTime);

} // namespace parvix
