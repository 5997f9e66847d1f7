/*
 * Exercises the layer panel through the Viewer and NetViewer fixtures, reading its widgets through
 * mMain->layerPanel() and the layer state through mMain->board(). One test ticks every layer,
 * closes the panel with its X button and brings it back through the Layers1 action, whose caption
 * flips between "Layers-" and "Layers+". A parameterised suite breaks one table of a generated
 * layout and checks whether the panel was filled and shown before the load stopped. Two NetViewer
 * tests read pixel colours to see which ticked layer is drawn last, and drag the panel with
 * synthetic mouse events.
 */
#include "gui/layerpanel.h"
#include "netviewer.h"
#include "support/testsupport.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, LayerPanelTicksShowLayersAndComeBackActive) {
    load();
    // At least two rows, so that "Select all" has layers beyond row 0 to tick.
    ASSERT_GT(mMain->layerPanel().LayerCLBox->count(), 1);
    EXPECT_EQ(mMain->layerPanel().LayerCLBox->item(0)->checkState(),
              Qt::Checked); // the board outline
    // Buttons are found by their caption, so renaming "Select all" or "X" makes these loops click
    // nothing and the checks after them fail.
    for (QPushButton* b : mMain->layerPanel().findChildren<QPushButton*>())
        if (b->text() == "Select all")
            b->click();
    for (const TLayerInfo& info : mMain->board().LayerList.values())
        EXPECT_EQ(info.Shown, 1);
    EXPECT_TRUE(mMain->layerPanel().ShowDirectly->isChecked()); // restored
    mMain->layerPanel().ShowDirectly->setChecked(false);
    // With ShowDirectly unticked, the add button must be usable.
    EXPECT_TRUE(mMain->layerPanel().AddLayButton->isEnabled());

    for (QPushButton* b : mMain->layerPanel().findChildren<QPushButton*>())
        if (b->text() == "X")
            b->click();
    // The hidden panel shows as "Layers-" on the action; triggering the action shows the panel
    // again and flips the caption.
    EXPECT_FALSE(mMain->layerPanel().isVisible());
    EXPECT_EQ(acts().Layers1->text(), "Layers-");
    acts().Layers1->trigger();
    EXPECT_TRUE(mMain->layerPanel().isVisible());
    EXPECT_EQ(acts().Layers1->text(), "Layers+");
}

// --- a load that ends early ---

/// A load broken by one table: the panel comes once the wiring has been read, before the steps
/// that may still end the load.
struct BrokenLoad {
    // Becomes the instance name through the generator lambda, so it must stay a valid gtest name
    // of letters, digits and underscores.
    const char* name;
    gen::Naming naming;
    const char* table; ///< written over the generated one
    // Exact content written to the table; an empty string leaves an empty file.
    const char* bytes;
    // Whether the panel is expected to be visible, active and filled once the load has stopped.
    bool panelShown;
};
// Lets gtest print a case by its name instead of dumping the struct's raw bytes.
void PrintTo(const BrokenLoad& c, std::ostream* os) {
    *os << c.name;
}

class LayerPanelAfterABrokenLoad : public Viewer,
                                   public ::testing::WithParamInterface<BrokenLoad> {};

TEST_P(LayerPanelAfterABrokenLoad, IsShownOnceTheWiringWasRead) {
    const BrokenLoad& c = GetParam();
    gen::Options o;
    o.naming = c.naming;
    const QString neutral = makeLayout(mDir, o);
    // Written after makeLayout, so it replaces the generated table of that name.
    test::writeFile(mDir.filePath(QString::fromLatin1(c.table)), c.bytes);
    mUi->choose = chooseLastBom;
    mMain->GlobFileOpen(neutral);
    // The load did end early, with the broken table's error or message.
    ASSERT_TRUE(mMain->boardWindows().isEmpty());
    // Exactly one report: either a single error, or no error and one message naming the broken
    // table.
    ASSERT_EQ(mUi->errors.size() + mUi->messages.filter(QString::fromLatin1(c.table)).size(), 1)
        << mUi->errors.join('|').toStdString();
    const LayerPanel& panel = mMain->layerPanel();
    EXPECT_EQ(panel.isVisible(), c.panelShown);
    EXPECT_EQ(panel.isActive(), c.panelShown);
    EXPECT_EQ(acts().Layers1->text(), c.panelShown ? "Layers+" : "Layers-");
    if (c.panelShown) {
        EXPECT_GT(panel.LayerCLBox->count(), 0);
        // One list row for each entry of the board's LayerPanel list.
        EXPECT_EQ(panel.LayerCLBox->count(), std::ssize(mMain->board().LayerPanel));
    } else {
        EXPECT_EQ(panel.LayerCLBox->count(), 0);
    }
}

// An empty BOM and a broken component table fail after the wiring was read, so the panel shows; a
// broken wiring table stops the load before that, leaving the panel hidden and empty.
INSTANTIATE_TEST_SUITE_P(Cases, LayerPanelAfterABrokenLoad,
                         ::testing::Values(BrokenLoad{"EmptyBillOfMaterials", gen::Naming::RteTxt,
                                                      "board.BOM", "", true},
                                           BrokenLoad{"BrokenComponentTable", gen::Naming::Pins,
                                                      "comps.txt", "A!REFDES!\r\nS!J1!\r\n", true},
                                           BrokenLoad{"BrokenWiringTable", gen::Naming::RteTxt,
                                                      "board_sym.txt",
                                                      "A!SYM_TYPE!\r\nS!PACKAGE!\r\n", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// --- drawing a layer on top, dragging ---

TEST_F(NetViewer, ATickedLayerIsDrawnOnTopWhenSelectedOrTicked) {
    Board& b = mMain->board();
    // The same stretch on ETCH-L2 and ETCH-L3 in their own colours; a redraw walks the free
    // lines from the newest, so ETCH-L2's lies on top.
    b.addLine(b.FreeLines, line(10, 50, 90, 50, 0, 1));
    b.addLine(b.FreeLines, line(10, 50, 90, 50, 0, 2));
    // Distinct colours let a single pixel read at (50, 50) tell which layer was drawn last.
    b.LayerList[1].Color = 0x112233;
    b.LayerList[2].Color = 0x445566;
    b.LayerList[1].Shown = b.LayerList[2].Shown = 1;
    LayerPanel& panel = mMain->layerPanel();
    // fill() rebuilds the rows from LayerList, so the Shown flags set above appear as ticks.
    panel.fill();
    top->redraw();
    ASSERT_EQ(at(top, 50, 50), 0x112233u);

    // Selecting a row alone brings that layer to the top, without any tick changing.
    panel.LayerCLBox->setCurrentRow(2); // ETCH-L3
    EXPECT_EQ(at(top, 50, 50), 0x445566u);
    panel.LayerCLBox->item(2)->setCheckState(Qt::Unchecked); // Redraw: ETCH-L3 gone
    EXPECT_EQ(at(top, 50, 50), 0x112233u);
    panel.LayerCLBox->item(2)->setCheckState(Qt::Checked); // Redraw, then ETCH-L3 on top
    EXPECT_EQ(at(top, 50, 50), 0x445566u);
}

TEST_F(NetViewer, TheLayerPanelIsDraggedByItsSurfaceWithTheHandPointer) {
    LayerPanel& panel = mMain->layerPanel();
    EXPECT_EQ(panel.cursor().shape(), Qt::PointingHandCursor);
    // The list keeps the arrow, so only the panel's own surface acts as a drag handle.
    EXPECT_EQ(panel.LayerCLBox->cursor().shape(), Qt::ArrowCursor);
    // Gives the focus to a widget, so the release below can be seen to clear it.
    bar().PinCombo->setFocus();
    ASSERT_NE(mMain->focusWidget(), nullptr);
    const QPoint start = panel.pos();
    const auto send = [&](QEvent::Type type, QPointF by, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        // Local and global positions both shift by `by`; the panel follows the shift, so a move of
        // (30, 20) moves it by exactly that.
        QMouseEvent e(type, QPointF(2, 2) + by, QPointF(500, 400) + by, button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&panel, &e);
    };
    send(QEvent::MouseButtonPress, {}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(panel.pos(), start + QPoint(30, 20));
    send(QEvent::MouseButtonRelease, {40, 25}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(mMain->focusWidget(), nullptr);
    // Without a button down the pointer only passes over it.
    send(QEvent::MouseMove, {90, 90}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel.pos(), start + QPoint(30, 20));
}

} // namespace
