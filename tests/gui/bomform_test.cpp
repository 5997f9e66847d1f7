#include "gui/bomform.h"

#include "core/export/partlist.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

BomRow row(const QString& designator, const QString& x) {
    return BomRow{designator, {"PN", "=", "CAP", "No Geo???", "1uF", "", x, "0", "1", "90"}};
}

QStringList shown(const TForm4& form, int column = 0) {
    QStringList out;
    for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
        out << form.ListView1->topLevelItem(i)->text(column);
    return out;
}

/// Runs a test under a default locale whose collation differs from plain code-unit order.
class PartsListWindow : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(mSaved); }
    QLocale mSaved;
};

TEST_F(PartsListWindow, SortsAsThePartListExportDoesAndKeepsTheSelection) {
    TForm4 form;
    const std::vector<BomRow> rows = {row("R9", "9"), row("b1", "100"), row("R10", "10.5"),
                                      row("r10", "2"), row("A2", "-1")};
    form.setRows(rows);
    EXPECT_EQ(shown(form), (QStringList{"R9", "b1", "R10", "r10", "A2"})); // as given
    form.ListView1->topLevelItem(0)->setSelected(true);                    // R9

    form.viewBom();
    std::vector<BomRow> expected = rows;
    sortBomRows(expected, 0);
    ASSERT_EQ(expected.size(), 5u);
    QStringList exportOrder;
    for (const BomRow& r : expected)
        exportOrder << r.caption;
    EXPECT_EQ(shown(form), exportOrder);
    // The locale's collation: letters before case, lower case first, digits as text.
    EXPECT_EQ(shown(form), (QStringList{"A2", "b1", "r10", "R10", "R9"}));
    EXPECT_EQ(form.SortColumn, 0);
    EXPECT_TRUE(form.isVisible());
    const auto selected = form.ListView1->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0]->text(0), "R9");

    form.ListView1ColumnClick(7); // "X-Coord": numbers as text
    EXPECT_EQ(shown(form, 7), (QStringList{"-1", "10.5", "100", "2", "9"}));
    EXPECT_EQ(form.SortColumn, 7);
}

} // namespace
