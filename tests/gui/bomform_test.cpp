/*
 * Drives the parts list window TForm4 through a fake board host. It covers rows given by setRows,
 * sorting by viewBom or by a column or header click, the status line, the copy to the clipboard,
 * and marking the selected parts on a board window. PartsListWindow sets the default locale to US
 * English for each test and restores the saved one afterwards, because the window sorts with the
 * default locale's collation. PartsListOnABoard adds a hand-made board and a window on its top
 * layer, so that marks can be read back as pixel colours.
 */
#include "fakeboardhost.h"
#include "gui/bomform.h"
#include "render/netboard.h"

#include "core/export/partlist.h"
#include "core/render/viewgeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

// Same ten sub-items as the export tests; x becomes sub-item 6, which is column 7 (X-Coord).
BomRow row(const QString& designator, const QString& x) {
    return BomRow{designator, {"PN", "=", "CAP", "No Geo???", "1uF", "", x, "0", "1", "90"}};
}

// Reads one column of the list from top to bottom; the default column 0 gives the designators.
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
    // A default-constructed QLocale takes the default locale in force when the fixture is built,
    // before SetUp replaces it.
    QLocale mSaved;
};

TEST_F(PartsListWindow, SortsAsThePartListExportDoesAndKeepsTheSelection) {
    test::FakeBoardHost host;
    TForm4& form = host.parts;
    const std::vector<BomRow> rows = {row("R9", "9"), row("b1", "100"), row("R10", "10.5"),
                                      row("r10", "2"), row("A2", "-1")};
    form.setRows(rows);
    // setRows keeps the given order; nothing is sorted until viewBom.
    EXPECT_EQ(shown(form), (QStringList{"R9", "b1", "R10", "r10", "A2"})); // as given
    form.ListView1->topLevelItem(0)->setSelected(true);                    // R9

    // viewBom sorts by column 0 and shows the window, and the selected R9 item stays selected
    // after the sort.
    form.viewBom();
    std::vector<BomRow> expected = rows;
    // This overload uses no explicit collator, so it relies on the default locale set in SetUp;
    // the window and the export must then agree.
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

    // Called directly, with no header click; the values "-1", "10.5", "100", "2", "9" are in plain
    // text order.
    form.ListView1ColumnClick(7); // "X-Coord": numbers as text
    EXPECT_EQ(shown(form, 7), (QStringList{"-1", "10.5", "100", "2", "9"}));
    EXPECT_EQ(form.SortColumn, 7);
}

} // namespace

namespace {

const QString kOnlyInBom = QStringLiteral("* Found in BOM, but not in neutral file*");

/// Clicks the header of a column, as the user sorts the list.
void clickHeader(TForm4& form, int column) {
    QHeaderView* header = form.ListView1->header();
    // Aims at the middle of the section in viewport coordinates; sectionViewportPosition already
    // subtracts any horizontal scroll.
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

TEST_F(PartsListWindow, AHeaderClickSortsByItsColumnAsText) {
    test::FakeBoardHost host;
    TForm4& form = host.parts;
    form.setRows(
        {BomRow{"C1", {"PN-2", "=", "CAP", "No Geo???", "1uF", "X7R", "9", "5", "1", "90"}},
         BomRow{"R10", {"PN-1", "=", "RES", "No Geo???", "10k", "", "10.5", "-2", "4", "0"}},
         BomRow{"X9", {"PN-3", kOnlyInBom}},
         BomRow{"a2",
                {"PN-0", "NOT EQAL", "IC", "No Geo???", "", "C0G", "100", "7.25", "1", "180"}}});
    // The window is made wide so the header sections up to Angle are in the viewport, where a
    // click can land on them.
    form.resize(1400, 400);
    form.show();
    // The clicks need the header laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ListView1->topLevelItem(2)->setSelected(true); // X9
    // Column by column: the captions in the order the click gives (ties keep the order before).
    const std::vector<std::pair<int, QStringList>> cases{
        {1, {"a2", "R10", "C1", "X9"}},  // "NFPartNo"
        {2, {"X9", "R10", "C1", "a2"}},  // "Rem": "* Found..." before "=" before "NOT EQAL"
        {6, {"X9", "R10", "a2", "C1"}},  // "Parameter 2": X9 has no such sub-item, as empty
        {7, {"X9", "R10", "a2", "C1"}},  // "X-Coord" as text: 10.5 before 100 before 9
        {8, {"X9", "R10", "C1", "a2"}},  // "Y-Coord": "-2" first
        {10, {"X9", "R10", "a2", "C1"}}, // "Angle": 0, 180, 90 as text
        {0, {"a2", "C1", "R10", "X9"}},  // "Designator"
        {0, {"a2", "C1", "R10", "X9"}},  // the same column again: the same order
    };
    // Each click sorts by its column; the second click on column 0 keeps the same order instead of
    // reversing it, so a click never toggles the direction.
    for (const auto& [column, order] : cases) {
        SCOPED_TRACE(column);
        clickHeader(form, column);
        EXPECT_EQ(form.SortColumn, column);
        EXPECT_EQ(shown(form), order);
        const auto selected = form.ListView1->selectedItems();
        ASSERT_EQ(selected.size(), 1);
        // The selection belongs to the item, not to a row position, so it moves with X9 through
        // every sort.
        EXPECT_EQ(selected[0]->text(0), "X9") << "the selection goes with its row";
    }
}

TEST_F(PartsListWindow, LayoutOfTheWindow) {
    test::FakeBoardHost host;
    TForm4& form = host.parts;
    EXPECT_EQ(form.windowTitle(), "Parvix - Bill of Material");
    EXPECT_EQ(form.parentWidget(), nullptr);
    QStringList buttons;
    for (QPushButton* b :
         {form.ShowComp1, form.RedrawButton, form.UnmarkAll, form.SpeedButton1, form.SpeedButton2})
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"Show Components", "Redraw all", "Unmark all", "Close list",
                                    "Copy all to Clipbrd"}));
    EXPECT_EQ(form.ListView1->headerItem()->text(6), "Parameter 2");
    // -1 skips column 3, whose width is not checked; only columns 0 to 6 are compared.
    const std::vector<int> widths{80, 80, 40, -1, 80, 100, 100};
    for (int i = 0; i < int(widths.size()); ++i) {
        if (widths[static_cast<std::size_t>(i)] > 0) {
            EXPECT_EQ(form.ListView1->columnWidth(i), widths[static_cast<std::size_t>(i)]) << i;
        }
    }
    EXPECT_EQ(form.ListView1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.statusText(), "no Components selected");
}

TEST_F(PartsListWindow, TheStatusCountsTheSelectedRows) {
    test::FakeBoardHost host;
    TForm4& form = host.parts;
    form.setRows({row("C1", "1"), row("C2", "2"), row("C3", "3")});
    EXPECT_EQ(form.statusText(), "no Components selected");
    form.ListView1->topLevelItem(1)->setSelected(true);
    // The count follows the selected items, and clicking Unmark all clears them and resets the
    // text.
    EXPECT_EQ(form.statusText(), "1 Component(s) selected");
    form.ListView1->topLevelItem(0)->setSelected(true);
    form.ListView1->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(form.statusText(), "3 Component(s) selected");
    form.UnmarkAll->click();
    EXPECT_TRUE(form.ListView1->selectedItems().isEmpty());
    EXPECT_EQ(form.statusText(), "no Components selected");
}

TEST_F(PartsListWindow, CopyPutsThePartListTextOfEveryRowOnTheClipboard) {
    test::FakeBoardHost host;
    host.model.NeuFileName = "board_rte.txt";
    TForm4& form = host.parts;
    // The text as the export makes it, but for the time of the copy on its first line.
    const auto copied = [&] {
        form.SpeedButton2->click();
        QStringList lines = QApplication::clipboard()->text().split("\r\n");
        EXPECT_TRUE(lines.first().startsWith("BOM list - extracted by Parvix2002 on "));
        lines.removeFirst();
        return lines.join("\r\n");
    };
    const auto expected = [&](const std::vector<BomRow>& rows) {
        // The first line of the export text is dropped the same way, so the empty time stamp
        // passed here never takes part in the comparison.
        return partListText(rows, "board_rte.txt", "").section("\r\n", 1);
    };
    EXPECT_EQ(copied(), expected({})) << "an empty list: the header and the column line";

    form.setRows({row("R9", "9"), BomRow{"X9", {"PN-9", kOnlyInBom}}, row("C1", "10.5")});
    form.ListView1->topLevelItem(0)->setSelected(true);
    // After this sort the order is X9 (no X value), C1 ("10.5"), R9 ("9"), which differs from the
    // setRows order; the copy must follow the shown order.
    form.ListView1ColumnClick(7);
    ASSERT_EQ(shown(form), (QStringList{"X9", "C1", "R9"}));
    EXPECT_EQ(copied(), expected(form.rows())) << "every row, selected or not, as listed";
    // The only-in-BOM row is copied with just its two fields, as the export writes it.
    EXPECT_TRUE(QApplication::clipboard()->text().contains("X9\tPN-9\t" + kOnlyInBom + "\r\n"));
}

/// The parts list of the hand-made board, and a board window on its top layer.
class PartsListOnABoard : public PartsListWindow {
protected:
    void SetUp() override {
        PartsListWindow::SetUp();
        // The model is replaced before the window opens, so the window draws this board.
        host.model = test::netBoard();
        window = host.openWindow(QSize(100, 100));
        // "u7" is in lower case so that matching against the board's designator has to ignore
        // case; X9 exists only in the bill.
        host.parts.setRows({row("J1", "80"), row("u7", "30"), BomRow{"X9", {"PN", kOnlyInBom}}});
    }
    TColor at(float x, float y) const {
        // PixelMap converts the board point with the window's current view into a pixel of its
        // picture.
        const QPoint p = PixelMap(window->Pcb)(x, y);
        return test::colorAt(window->Pcb1->picture(), p.x(), p.y());
    }
    void select(int row) { host.parts.ListView1->topLevelItem(row)->setSelected(true); }
    test::FakeBoardHost host;
    std::unique_ptr<TMDIChild> window;
};

TEST_F(PartsListOnABoard, ShowComponentsDrawsTheSelectedPartsUntilRedrawAll) {
    TForm4& form = host.parts;
    const QImage plain = window->Pcb1->picture();
    form.ShowComp1->click(); // nothing selected
    EXPECT_EQ(window->Pcb1->picture(), plain);
    select(2); // a part of the bill only: no pins, nothing drawn
    form.ShowComp1->click();
    EXPECT_EQ(window->Pcb1->picture(), plain);

    select(1); // U7, named in other letter case
    select(0); // J1 is on the bottom side: not drawn on the top layer
    form.ShowComp1->click();
    // The u7 row matches the board's U7 regardless of case, so its part is drawn in the emphasis
    // colour.
    EXPECT_EQ(at(30, 80), test::kEmphasised);
    const QImage marked = window->Pcb1->picture();
    form.ListView1->topLevelItem(1)->setSelected(false);
    form.ShowComp1->click();
    // Drawing again with fewer rows selected leaves the earlier marks in place.
    EXPECT_EQ(window->Pcb1->picture(), marked) << "drawing adds, it does not take away";

    form.UnmarkAll->click(); // the board stays as it is
    EXPECT_EQ(window->Pcb1->picture(), marked);
    form.RedrawButton->click();
    // Only Redraw all brings back the unmarked picture.
    EXPECT_EQ(window->Pcb1->picture(), plain);
}

TEST_F(PartsListOnABoard, CloseListKeepsTheRowsAndTheSelection) {
    TForm4& form = host.parts;
    form.viewBom();
    select(1);
    // Close list only hides the window, and the next viewBom shows the same three rows and the
    // same selection.
    form.SpeedButton1->click();
    EXPECT_FALSE(form.isVisible());
    form.viewBom();
    EXPECT_EQ(form.rows().size(), 3u);
    ASSERT_EQ(form.ListView1->selectedItems().size(), 1);
    EXPECT_EQ(form.ListView1->selectedItems()[0]->text(0), "u7");
}

} // namespace
