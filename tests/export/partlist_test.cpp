/*
 * Checks the text export of the BOM part list, its date stamp, the row sorts and the designator
 * lookup, using fixed rows built in the test. partRow makes a full ten-value row whose X value and
 * second parameter can be varied. captions reduces a vector to its designators so that a whole
 * order fits in one expectation. kHeader holds the exact text expected before the first row, CRLF
 * line ends included.
 */
#include "core/export/partlist.h"

#include <gtest/gtest.h>

using namespace parvix;

namespace {

// The remark that stands in place of the values for a part that is only in the BOM; such a row has
// just two sub-items.
const QString kFoundOnlyInBom = QStringLiteral("* Found in BOM, but not in neutral file*");

// Sub-item i fills header column i + 1, so value2 lands in column 6 (Parameter 2) and x in column
// 7 (X-Coord), the numbers the sort tests pass.
BomRow partRow(const QString& designator, const QString& x = "0", const QString& value2 = "") {
    return BomRow{designator, {"PN", "=", "CAP", "No Geo???", "1uF", value2, x, "0", "1", "90"}};
}

std::vector<QString> captions(const std::vector<BomRow>& rows) {
    std::vector<QString> out;
    for (const BomRow& r : rows)
        out.push_back(r.caption);
    return out;
}

// Every line ends in CRLF, and the last line is the tab-separated column line that the rows
// follow.
const QString kHeader =
    QStringLiteral("BOM list - extracted by Parvix2002 on 21.03.24 14:05:09\r\n"
                   "        using the neutral file board_rte.txt\r\n"
                   "\r\n"
                   "Remark: all data have been extracted from the neutral file.\r\n"
                   "        These data are not updated for every BOM change.\r\n"
                   "        So they are probably not valid.\r\n"
                   "\r\n"
                   "Assign Norvane PIRL classification when exporting data!\r\n"
                   "\r\n"
                   "Designator\tNFPartNo\tRem\tType\tHousing\tParameter 1\tParameter "
                   "2\tX-Coord\tY-Coord\tLayer\tAngle\r\n");

TEST(PartListText, HeaderColumnsAndOneLinePerRow) {
    const std::vector<BomRow> rows = {
        BomRow{"C1",
               {"PN-1", "=", "CAP", "No Geo???", "BOM: 100nF", "X7R", "1234.56005859375", "1250",
                "4", "270"}},
        BomRow{"X9", {"PN-9 extra", kFoundOnlyInBom}},
    };
    // A row is its caption, then its sub-items joined by tabs; the short X9 row gives only its two
    // fields and is not padded with empty ones.
    EXPECT_EQ(partListText(rows, "board_rte.txt", "21.03.24 14:05:09"),
              kHeader +
                  "C1\tPN-1\t=\tCAP\tNo Geo???\tBOM: 100nF\tX7R\t1234.56005859375\t1250\t4\t270\r\n"
                  "X9\tPN-9 extra\t* Found in BOM, but not in neutral file*\r\n");
}

TEST(PartListText, EmptyListIsHeaderAndColumnsOnly) {
    // Even with no rows, the full header and the column line are written.
    EXPECT_EQ(partListText({}, "board_rte.txt", "21.03.24 14:05:09"), kHeader);
}

TEST(PartListText, DateIsShortDateAndLongTimeWithoutZone) {
    const QDateTime when(QDate(2024, 3, 21), QTime(14, 5, 9));
    // The German locale gives a two-digit year with dots and the time with seconds, with no zone
    // after it.
    EXPECT_EQ(partListDateTime(when, QLocale(QLocale::German, QLocale::Germany)),
              "21.03.24 14:05:09");
    const QString us = partListDateTime(when, QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the start and the end are checked, so whatever stands between the seconds and "PM" is
    // left open.
    EXPECT_TRUE(us.startsWith("3/21/24 2:05:09")) << us.toStdString();
    EXPECT_TRUE(us.endsWith("PM")) << us.toStdString();
}

TEST(SortBomRows, ByDesignatorWithTheLocalesCaseSensitiveCollation) {
    std::vector<BomRow> rows = {partRow("R9"), partRow("b1"),  partRow("R10"), partRow("r10"),
                                partRow("A2"), partRow("U-1"), partRow("U1")};
    // Column 0 sorts by caption: r10 comes before R10 on the case tie, and R10 before R9 because
    // '1' sorts before '9' as text.
    sortBomRows(rows, 0, bomCollator(QLocale(QLocale::English, QLocale::UnitedStates)));
    // Letters before case, lower case first on a tie, digits as text, "-" not ignored.
    EXPECT_EQ(captions(rows), (std::vector<QString>{"A2", "b1", "r10", "R10", "R9", "U-1", "U1"}));
}

TEST(SortBomRows, NumbersAsTextAndMissingSubItemsAsEmpty) {
    const QCollator collator = bomCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<BomRow> rows = {partRow("C1", "9", "X7R"), partRow("C2", "10.5", "C0G"),
                                BomRow{"X9", {"PN-9", kFoundOnlyInBom}}, partRow("C3", "100", "")};
    // As text, "10.5" < "100" < "9", so the order is C2, C3, C1; X9 has no sub-item 6, so its key
    // is empty and sorts first.
    sortBomRows(rows, 7, collator); // "X-Coord"
    EXPECT_EQ(captions(rows), (std::vector<QString>{"X9", "C2", "C3", "C1"}));
    // X9 (missing) and C3 (empty) both have empty keys and keep their order from before, so the
    // sort is stable; "C0G" then sorts before "X7R".
    sortBomRows(rows, 6, collator); // "Parameter 2": X9 has no such sub-item, C3 an empty one
    EXPECT_EQ(captions(rows), (std::vector<QString>{"X9", "C3", "C2", "C1"}));
    sortBomRows(rows, 6, collator); // again: the same order
    EXPECT_EQ(captions(rows), (std::vector<QString>{"X9", "C3", "C2", "C1"}));
    // No row has sub-item 11, so every key is empty and the stable sort leaves the order as it
    // was.
    sortBomRows(rows, 12, collator); // beyond every row: all keys empty, order kept
    EXPECT_EQ(captions(rows), (std::vector<QString>{"X9", "C3", "C2", "C1"}));
}

TEST(SortBomRows, AsViewedSortsByTheClickedColumnWithTiesInDesignatorOrder) {
    const QCollator collator = bomCollator(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<BomRow> rows = {partRow("C3", "5"), partRow("C1", "9"), partRow("C2", "5"),
                                partRow("A1", "10.5")};
    // The keys "10.5", "5", "5", "9" sort as text; on the tie, C2 goes before C3 by designator,
    // even though C3 came first in the input.
    sortBomRowsAsViewed(rows, 7, collator);
    EXPECT_EQ(captions(rows), (std::vector<QString>{"A1", "C2", "C3", "C1"}));
    sortBomRowsAsViewed(rows, 0, collator);
    EXPECT_EQ(captions(rows), (std::vector<QString>{"A1", "C1", "C2", "C3"}));
}

TEST(PartListRows, RowOfADesignatorIgnoresLetterCaseAndTakesTheFirst) {
    const std::vector<BomRow> rows = {partRow("R1"),
                                      partRow(QString::fromLatin1("u\xe4"
                                                                  "7")),
                                      partRow("U7"), partRow("c1"), partRow("r1")};
    // Both R1 (index 0) and r1 (index 4) match "r1" regardless of case, and the first match wins.
    EXPECT_EQ(rowOfDesignator(rows, "r1"), 0u);
    EXPECT_EQ(rowOfDesignator(rows, "C1"), 3u);
    // The query's non-ASCII byte differs in case from the one in row 1, and it still matches.
    EXPECT_EQ(rowOfDesignator(rows, "U\xc4"
                                    "7"),
              1u); // the board's 8-bit letters fold too
    // No matching designator gives nullopt, and so does an empty list.
    EXPECT_EQ(rowOfDesignator(rows, "U8"), std::nullopt);
    EXPECT_EQ(rowOfDesignator({}, "R1"), std::nullopt);
}

} // namespace
