#pragma once

// The viewer showing the hand-made board of render/netboard.h in two windows, the top layer and
// the bottom layer, with its nets and designators in the drop-downs and its graphic layers in the
// additional-layers panel.

#include "render/netboard.h"
#include "viewerfixture.h"

#include "gui/findnet.h"
#include "gui/layerpanel.h"
#include "gui/searchpanel.h"

#include "core/render/viewgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace parvix::test {

class NetViewer : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        // A load readies the viewer; its board then gives way to the hand-made one, in the two
        // windows it opened.
        load();
        // The search's index of the loaded board is built while the board is replaced: drop it
        // first, and index the hand-made board once it is complete.
        mMain->search().boardChanging();
        Board& b = mMain->board();
        b = netBoard();
        b.WiringMatched = true;
        mMain->state().clearPins();
        mMain->findNet().boardChanged();
        bar().setNetNames({"GND", "SIG"});
        bar().boardLoaded(b, {"J1", "U7"});
        for (Index i = 0; i < b.LayerList.size(); ++i)
            b.LayerPanel.push_back({b.LayerList.name(i), i});
        mMain->layerPanel().fill();
        mMain->search().boardLoaded();
        for (TMDIChild* w : mMain->boardWindows()) {
            (w->Pcb.Layer == 1 ? top : bottom) = w;
            w->ShowWires = true;
            w->setRotation(0);
            w->Zoom(1.0f);
        }
        ASSERT_TRUE(top && bottom && bottom->Pcb.Layer == 4);
        bar().WirCheckBox->setChecked(true);
        activate(top);
    }

    void activate(TMDIChild* w) {
        for (QMdiSubWindow* sub : mMain->mdiArea()->subWindowList())
            if (sub->widget() == w)
                mMain->mdiArea()->setActiveSubWindow(sub);
    }

    /// The colour a window shows at board point (x, y).
    static TColor at(TMDIChild* w, float x, float y) {
        const QPoint p = PixelMap(w->Pcb)(x, y);
        return colorAt(w->Pcb1->picture(), p.x(), p.y());
    }
    /// The top window shows SIG's etch of layer 1, the bottom window that of layer 4.
    bool sigShown() const { return at(top, 35, 20) == kNetEtch && at(bottom, 35, 40) == kNetEtch; }

    /// Types into a drop-down as the user does, ending with Enter.
    static void enter(QComboBox* combo, const QString& text) {
        combo->lineEdit()->clear();
        QTest::keyClicks(combo, text);
        QTest::keyClick(combo, Qt::Key_Return);
    }

    TMDIChild* top = nullptr;
    TMDIChild* bottom = nullptr;
};

} // namespace parvix::test
