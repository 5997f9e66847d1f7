/*
 * Checks the main window's commands in two states: after a load, the header, hotkey and pin-one
 * commands report text or draw; with no layout, every plain action fires without opening a window
 * or raising an error.
 */
#include "gui/texts.h"
#include "viewerfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, HeadersHotkeysAndMarkPinOne) {
    load();
    acts().ShowNeutralHeaderItem->trigger();
    EXPECT_TRUE(mUi->messages.last().startsWith("board_rte.txt:\r"))
        << mUi->messages.last().toStdString();
    acts().ShowBomHeaderItem->trigger();
    // The layout may have no BOM, and the command then reports its absence instead.
    EXPECT_TRUE(mUi->messages.last().startsWith("board.BOM:\r") ||
                mUi->messages.last() == "(No BOM available)");
    acts().HotkeysItem->trigger();
    EXPECT_EQ(mUi->messages.last(), texts::kHotkeys);

    TMDIChild* w = active();
    const QImage before = w->Pcb1->picture();
    mMain->MarkPin1allcomp1Click();
    EXPECT_NE(w->Pcb1->picture(), before); // red marks at first pins
}

TEST_F(Viewer, CommandsWithoutLayoutDoNothingHarmful) {
    for (QAction* a : mMain->findChildren<QAction*>()) {
        // Left out are open, exit, help, info, printer setup, and actions that only own a submenu.
        if (a == acts().FileOpenItem || a == acts().FileExitItem || a == acts().HelpItem ||
            a == acts().InfoItem || a == acts().PrinterSetupItem || a->menu())
            continue;
        a->trigger();
    }
    bar().ZoomOutClick();
    mMain->MarkPin1allcomp1Click();
    bar().RedrawButton->click();
    bar().RedrawAllButton->click();
    bar().Layer->click();
    bar().PinsCheckBox->setChecked(false);
    bar().DesigCheckBox->setChecked(true);
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    EXPECT_TRUE(mUi->errors.isEmpty());
}

} // namespace
