// Comparing the open layout with an older revision in the viewer: File › "Compare with...", the
// "Changes" panel filled with the core's rows, the marks above the board windows (never in their
// pictures), "Compare off", and an older revision that does not load.

#include "viewerfixture.h"

#include "gui/compareoverlay.h"
#include "gui/comparison.h"

#include "core/compare/boarddiff.h"
#include "core/compare/diffreport.h"
#include "core/load/loadsequence.h"
#include "core/render/viewgeometry.h"
#include "support/tableedit.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

using namespace parvix;
using namespace parvix::test;

namespace {

gen::Options smallBoard() {
    gen::Options o;
    o.seed = 5;
    o.layers = 4;
    o.parts = 20;
    o.pins = 50;
    o.vias = 8;
    o.lines = 120;
    o.bom = false;
    return o;
}

/// Pixels of exactly `colour` in an image.
int pixelsOf(const QImage& image, QColor colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb want = colour.rgb();
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += (line[x] | 0xff000000u) == want;
    }
    return n;
}

class Comparing : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        const gen::Options o = smallBoard();
        for (const gen::File& f : gen::generate(o))
            files[f.name] = f.bytes;
        neutral = gen::neutralName(o);
        olderPath = write("older");
        // The newer revision: one top part with pins moved to the right, one part gone.
        TableText t(files.at(neutral));
        std::map<std::string, int> pins;
        std::map<std::string, bool> bottom;
        t.forEachRow([&](TableText::Row r) {
            if (r["CLASS"] != "PIN")
                return;
            ++pins[r["REFDES"]];
            bottom[r["REFDES"]] = r["SYM_MIRROR"] == "YES";
        });
        for (const auto& [refdes, count] : pins)
            if (count >= 2 && !bottom[refdes]) {
                if (moved.empty())
                    moved = refdes;
                else if (removed.empty())
                    removed = refdes;
            }
        ASSERT_FALSE(moved.empty());
        ASSERT_FALSE(removed.empty());
        for (auto& [name, bytes] : files) {
            TableText table(bytes);
            if (!table.hasColumn("REFDES"))
                continue;
            table.forEachRow([&](TableText::Row r) {
                if (r["REFDES"] != moved)
                    return;
                for (const char* column : {"SYM_X", "PIN_X"})
                    if (table.hasColumn(column))
                        r[column] =
                            QString::number(std::stod(r[column]) + 200.0, 'f', 3).toStdString();
            });
            table.removeRows([&](TableText::Row r) { return r["REFDES"] == removed; });
            bytes = table.bytes();
        }
        newerPath = write("newer");
        mMain->GlobFileOpen(newerPath);
        ASSERT_EQ(mMain->boardWindows().size(), 2);
    }

    QString write(const char* name) {
        const QString folder = mDir.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        for (const auto& [file, bytes] : files)
            writeFile(folder + "/" + QString::fromStdString(file), bytes);
        return folder + "/" + QString::fromStdString(neutral);
    }

    /// The window of layer 1 and the one of the last layer.
    TMDIChild* window(bool top) {
        for (TMDIChild* w : mMain->boardWindows())
            if ((w->Pcb.Layer == 1) == top)
                return w;
        return nullptr;
    }
    int shownPixels(TMDIChild* w, QColor colour) {
        return pixelsOf(w->Pcb1->grab().toImage(), colour);
    }
    void compareWith(const QString& path) {
        mUi->compareFile = path;
        acts().CompareItem->trigger();
    }

    std::map<std::string, std::string> files;
    std::string neutral, moved, removed;
    QString olderPath, newerPath;
};

TEST_F(Comparing, TheChangesPanelListsTheCoreRowsAndAClickFindsThePart) {
    EXPECT_TRUE(acts().CompareItem->isEnabled());
    EXPECT_FALSE(acts().CompareOffItem->isEnabled());
    compareWith(QFileInfo(olderPath).absolutePath()); // the folder, as "&Open" takes one
    EXPECT_EQ(mUi->compareDialogs, 1);
    ASSERT_TRUE(mUi->errors.isEmpty()) << mUi->errors.join("\n").toStdString();
    ASSERT_TRUE(mMain->comparisonState().active());
    EXPECT_TRUE(acts().CompareOffItem->isEnabled());
    // Nothing of the open layout changed: still its two windows and its board.
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_EQ(mMain->board().CompList.find(removed), kNone);

    // The same rows as the core gives for the two revisions loaded on their own.
    const auto load = [](const QString& path) {
        auto board = std::make_unique<Board>();
        ScriptedInteraction ui;
        LoadContext context;
        EXPECT_EQ(GlobFileOpen(*board, path, ui, context).outcome, LoadOutcome::Loaded);
        return board;
    };
    const auto ob = load(olderPath), nb = load(newerPath);
    const std::vector<DiffRow> rows = diffRows(*ob, *nb, compareBoards(*ob, *nb));
    ChangesPanel& panel = mMain->changesPanel();
    EXPECT_TRUE(panel.isVisible());
    ASSERT_EQ(panel.list->topLevelItemCount(), static_cast<int>(rows.size()));
    QTreeWidgetItem* movedRow = nullptr;
    bool sawRemoved = false;
    for (int i = 0; i < panel.list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = panel.list->topLevelItem(i);
        const DiffRow& r = rows[static_cast<std::size_t>(i)];
        EXPECT_EQ(QStringList({item->text(0), item->text(1), item->text(2), item->text(3),
                               item->text(4), item->text(5)}),
                  QStringList({r.Category, r.Kind, r.Item, r.Layer, r.Old, r.New}));
        if (r.Category == "part" && r.Kind == "moved" && r.Item == QString::fromStdString(moved))
            movedRow = item;
        sawRemoved |= r.Category == "part" && r.Kind == "removed" &&
                      r.Item == QString::fromStdString(removed);
    }
    EXPECT_TRUE(sawRemoved);
    ASSERT_NE(movedRow, nullptr);

    // A click on the row finds the part as "Find Pin/Part" does.
    bar().PinCombo->setEditText(QString());
    emit panel.list->itemClicked(movedRow, 0);
    EXPECT_EQ(bar().PinCombo->currentText(), QString::fromStdString(moved));

    // Closing the layout ends the comparison.
    mMain->FileCloseItemClick();
    EXPECT_FALSE(mMain->comparisonState().active());
    EXPECT_EQ(panel.list->topLevelItemCount(), 0);
    EXPECT_FALSE(acts().CompareOffItem->isEnabled());
}

TEST_F(Comparing, TheMarksAreAboveThePictureOnTheirSideAndGoWithCompareOff) {
    TMDIChild* top = window(true);
    TMDIChild* bottom = window(false);
    ASSERT_TRUE(top && bottom);
    const QColor movedColour = compareMovedColour();
    const QColor removedColour = compareRemovedColour();
    // Neither colour is in the pictures to begin with.
    ASSERT_EQ(shownPixels(top, movedColour), 0);
    ASSERT_EQ(shownPixels(top, removedColour), 0);

    compareWith(olderPath);
    ASSERT_TRUE(mMain->comparisonState().active());
    // The moved part's arrow and outline, the removed part's ghost: on the top window, where
    // the parts are, not on the bottom one.
    EXPECT_GT(shownPixels(top, movedColour), 20);
    EXPECT_GT(shownPixels(top, removedColour), 10);
    EXPECT_EQ(shownPixels(bottom, movedColour), 0);
    EXPECT_EQ(shownPixels(bottom, removedColour), 0);
    // Around the moved part's place, not somewhere else.
    const Index part = mMain->board().CompList.find(moved);
    ASSERT_NE(part, kNone);
    const TComPoint& c = mMain->board().CompList[part];
    const QPoint at(BoardToPixelX(top->Pcb, {c.X, c.Y}), BoardToPixelY(top->Pcb, {c.X, c.Y}));
    const QImage near = top->Pcb1->grab(QRect(at - QPoint(60, 60), QSize(120, 120))).toImage();
    EXPECT_GT(pixelsOf(near, movedColour), 0);
    // The picture, as a copy or a print takes it, holds none of the marks.
    EXPECT_EQ(pixelsOf(top->Pcb1->picture(), movedColour), 0);
    EXPECT_EQ(pixelsOf(top->Pcb1->picture(), removedColour), 0);

    acts().CompareOffItem->trigger();
    EXPECT_FALSE(mMain->comparisonState().active());
    EXPECT_EQ(mMain->changesPanel().list->topLevelItemCount(), 0);
    EXPECT_EQ(shownPixels(top, movedColour), 0);
    EXPECT_EQ(shownPixels(top, removedColour), 0);
    EXPECT_FALSE(acts().CompareOffItem->isEnabled());
}

TEST_F(Comparing, AnOlderRevisionThatDoesNotLoadChangesNothing) {
    compareWith(olderPath);
    ASSERT_TRUE(mMain->comparisonState().active());
    const int rows = mMain->changesPanel().list->topLevelItemCount();
    const QString broken = writeFile(mDir.filePath("broken/board_rte.txt"), "no table here\r\n");
    const QString missing = mDir.filePath("gone/board_rte.txt");
    const QString empty = mDir.filePath("empty");
    QDir().mkpath(empty);
    for (const QString& path : {missing, broken, empty}) {
        SCOPED_TRACE(path.toStdString());
        mUi->errors.clear();
        mUi->messages.clear();
        compareWith(path);
        const QStringList said = mUi->errors + mUi->messages;
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().contains(QDir::toNativeSeparators(QFileInfo(path).fileName())))
            << said.first().toStdString();
        // The comparison before it stays, and so does the open layout.
        EXPECT_TRUE(mMain->comparisonState().active());
        EXPECT_EQ(mMain->changesPanel().list->topLevelItemCount(), rows);
        EXPECT_EQ(mMain->boardWindows().size(), 2);
        EXPECT_EQ(mMain->board().CompList.find(removed), kNone);
    }
    // Opening another layout ends the comparison.
    mMain->GlobFileOpen(olderPath);
    EXPECT_FALSE(mMain->comparisonState().active());
}

} // namespace
