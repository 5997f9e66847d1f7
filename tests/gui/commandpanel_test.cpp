/*
 * Exercises the command panel against board windows loaded by the Viewer fixture. It covers zoom
 * by spin box, menu and zoom out, the links between the show check boxes, hidden values, each
 * window's own settings coming back on activation, and the layer spin box and button. Each test
 * loads the generated layout first; active() is then the front board window, whose Pcb fields the
 * panel writes.
 */
#include "viewerfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, ZoomThroughSpinBoxMenuAndZoomOut) {
    load();
    TMDIChild* w = active();
    ASSERT_NE(w, nullptr);
    const QSize base = w->Pcb1->size();
    bar().ZoomSpinEdit->setValue(200);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 2.0f);
    // A tolerance of two pixels allows for rounding when the scaled size is computed.
    EXPECT_NEAR(w->Pcb1->width(), 2 * base.width(), 2);
    EXPECT_EQ(w->ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    acts().ZoomItems[4]->trigger(); // "&300%"
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 300);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);
    // Zoom out steps down by 50, from 300 to 250.
    bar().ZoomOutClick();
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 250);
    acts().ZoomItems[0]->trigger();
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 1.0f);
    bar().ZoomOutClick(); // at 100 nothing happens
    EXPECT_EQ(bar().ZoomSpinEdit->value(), 100);
    EXPECT_EQ(w->Pcb1->size(), base);
}

TEST_F(Viewer, CheckBoxRules) {
    load();
    TMDIChild* w = active();
    bar().PadsCheckBox->setChecked(true);
    EXPECT_TRUE(w->ShowPads);
    // Turning pins off also unchecks and disables pads, and clears both flags on the window.
    bar().PinsCheckBox->setChecked(false);
    EXPECT_FALSE(bar().PadsCheckBox->isChecked());
    EXPECT_FALSE(bar().PadsCheckBox->isEnabled());
    EXPECT_FALSE(w->ShowPins);
    EXPECT_FALSE(w->ShowPads);
    bar().PinsCheckBox->setChecked(true);
    EXPECT_TRUE(bar().PadsCheckBox->isEnabled());
    // Turning pins back on enables pads again but does not check them.
    EXPECT_FALSE(bar().PadsCheckBox->isChecked());

    EXPECT_FALSE(bar().ValCheckbox->isEnabled());
    bar().DesigCheckBox->setChecked(true);
    EXPECT_TRUE(bar().ValCheckbox->isEnabled());
    bar().ValCheckbox->setChecked(true);
    // Turning designators off disables and clears values, which depend on them.
    bar().DesigCheckBox->setChecked(false);
    EXPECT_FALSE(bar().ValCheckbox->isEnabled());
    EXPECT_FALSE(bar().ValCheckbox->isChecked());

    bar().WirCheckBox->setChecked(true);
    // With wires shown, the layer spin box steps through every layer.
    EXPECT_EQ(bar().LayerSpinEdit->singleStep(), 1);
    bar().WirCheckBox->setChecked(false);
    EXPECT_EQ(bar().LayerSpinEdit->singleStep(), 3); // four layers: jump top <-> bottom

    bar().FlipCheckBox->setChecked(true);
    EXPECT_EQ(w->Pcb.NoFlip, 1);
    // The flip box is shown in red while it is checked.
    EXPECT_EQ(bar().FlipCheckBox->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(Viewer, ValuesStayOffWhenHidden) {
    const QString neutral = makeLayout(mDir, [] {
        gen::Options o;
        o.bom = false;
        return o;
    }());
    // The scripted interaction answers the one question with "No".
    mUi->answers = {false}; // "Show them?" No
    mMain->GlobFileOpen(neutral);
    // The layout still opens in two board windows while its values are hidden.
    ASSERT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_TRUE(mMain->board().ValuesHidden);
    EXPECT_FALSE(acts().ViewBOM1->isEnabled());
    bar().DesigCheckBox->setChecked(true);
    EXPECT_FALSE(bar().ValCheckbox->isEnabled());
}

TEST_F(Viewer, ActivationLoadsEachWindowsOwnSettings) {
    load();
    const auto windows = mMain->boardWindows();
    // The change goes to the front window only; activating the other window then loads its own
    // settings into the panel.
    bar().ViasCheckBox->setChecked(true); // front window only
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[0]->parentWidget()));
    EXPECT_FALSE(bar().ViasCheckBox->isChecked());
    // The window that comes to the front shows layer 4, the last layer.
    EXPECT_EQ(bar().LayerSpinEdit->value(), 4);
    EXPECT_FALSE(windows[1]->ShowVias == windows[0]->ShowVias);
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[1]->parentWidget()));
    EXPECT_TRUE(bar().ViasCheckBox->isChecked());
    EXPECT_EQ(windows[1]->Pcb.Layer, 1);
}

TEST_F(Viewer, LayerSpinAndLayLabel) {
    load();
    TMDIChild* w = active();
    bar().LayerSpinEdit->setValue(2);
    EXPECT_EQ(w->Pcb.Layer, 2);
    EXPECT_EQ(mMain->statusText(1), "Layer 2 of 4 IN2");
    // From layer 2 the Layer button goes to layer 1, and from layer 1 to the last layer, 4.
    bar().Layer->click();
    EXPECT_EQ(w->Pcb.Layer, 1);
    bar().Layer->click();
    EXPECT_EQ(w->Pcb.Layer, 4);
}

} // namespace
