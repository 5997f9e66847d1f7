// Find and Draw Net in the viewer.

#include "netviewer.h"

#include "gui/printing.h"

#include "core/render/viewgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(NetViewer, FindMarksThePartOrPinAndGreysTheOneFoundBefore) {
    const Board& b = mMain->board();
    const Index u7 = b.CompList.find("U7");
    enter(bar().PinCombo, "u7");
    EXPECT_EQ(mMain->state().FoundPart, u7);
    EXPECT_EQ(at(top, 30, 80), kEmphasised); // U7's outline, on the top layer's window only
    EXPECT_NE(at(bottom, 30, 80), kEmphasised);

    bar().PinCombo->setEditText("X=U7-1");
    bar().FindButton->click();
    const Index u71 = mMain->state().SelectedPin;
    ASSERT_GE(u71, 0);
    EXPECT_EQ(b.PinStore[static_cast<std::size_t>(u71)].PinName, "U7-1");
    EXPECT_EQ(mMain->state().FoundPart, u7); // a pin search leaves the part
    EXPECT_EQ(at(top, 20, 70), kEmphasised);

    bar().PinCombo->setEditText("J1");
    bar().FindButton->click();
    EXPECT_EQ(mMain->state().FoundPart, b.CompList.find("J1"));
    EXPECT_EQ(at(top, 30, 80), kFound);         // U7 greyed
    EXPECT_EQ(at(bottom, 80, 80), kEmphasised); // J1's edge on its side
    EXPECT_EQ(mMain->state().SelectedPin, u71);

    // A redraw forgets the part found: the next find no longer greys it.
    top->redraw();
    EXPECT_EQ(mMain->state().FoundPart, kNone);
    bar().PinCombo->setEditText("nothing");
    bar().FindButton->click();
    EXPECT_EQ(mMain->state().FoundPart, kNone);
}

TEST_F(NetViewer, EnterInTheNetDropDownDrawsTheNetOnceOnEveryWindow) {
    enter(bar().NetCombo, "sig");
    EXPECT_TRUE(sigShown());
    EXPECT_FALSE(bar().DrawNetButton->isChecked());
    EXPECT_EQ(bar().PinCombo->currentText(), "(Pin Name)");
    EXPECT_EQ(at(top, 35, 10), 0x00BF00u); // GND as it was
    // Not held: a zoom loses it.
    bar().ZoomSpinEdit->setValue(150);
    EXPECT_NE(at(top, 35, 20), kNetEtch);
    EXPECT_EQ(at(bottom, 35, 40), kNetEtch); // the other window was not redrawn
}

TEST_F(NetViewer, EraseOnDrawDecidesWhetherHighlightsAccumulate) {
    bar().NetCombo->setEditText("SIG");
    bar().DrawNetButton->click();       // down
    bar().NetCombo->setEditText("GND"); // up again
    EXPECT_FALSE(bar().DrawNetButton->isChecked());
    bar().DrawNetButton->click();
    EXPECT_EQ(at(top, 35, 10), kNetEtch);
    EXPECT_NE(at(top, 35, 20), kNetEtch); // erased first

    bar().EraseOnDraw->setChecked(false);
    enter(bar().NetCombo, "SIG");
    EXPECT_EQ(at(top, 35, 10), kNetEtch); // both now
    EXPECT_TRUE(sigShown());
}

TEST_F(NetViewer, ThePinNamedInThePinDropDownComesBackWhenDrawnInItsLetterCase) {
    bar().PadsCheckBox->setChecked(false); // a highlighted pad would cover the pin's mark
    bar().PinCombo->setEditText("U7-1");
    enter(bar().NetCombo, "SIG");
    EXPECT_EQ(bar().PinCombo->currentText(), "U7-1");
    EXPECT_EQ(at(top, 20, 70), kEmphasised);

    bar().PinCombo->setEditText("u7-1");
    enter(bar().NetCombo, "SIG");
    EXPECT_EQ(bar().PinCombo->currentText(), "(Pin Name)");
    EXPECT_EQ(at(top, 20, 70), kHighlighted);

    // A pin of the net the windows do not show at all: none of them brings it back.
    activate(bottom);
    bar().LayerSpinEdit->setValue(2);
    bar().PinCombo->setEditText("J1-1");
    enter(bar().NetCombo, "SIG");
    EXPECT_EQ(bar().PinCombo->currentText(), "(Pin Name)");
}

TEST_F(NetViewer, AHeldNetSurvivesZoomLayerChangeAndPrinting) {
    bar().NetCombo->setEditText("SIG");
    bar().DrawNetButton->click();
    ASSERT_TRUE(bar().DrawNetButton->isChecked());
    EXPECT_TRUE(sigShown());
    bar().ZoomSpinEdit->setValue(200);
    EXPECT_EQ(at(top, 35, 20), kNetEtch);
    bar().LayerSpinEdit->setValue(4); // the top window now shows the bottom layer
    EXPECT_EQ(at(top, 35, 40), kNetEtch);
    EXPECT_NE(at(top, 35, 20), kNetEtch);

    QImage page(800, 600, QImage::Format_RGB32);
    mMain->printing().printpcb(*top, page);
    TPcb printed = top->Pcb;
    SetViewBounds(printed, mMain->board());
    printed.Printing = 1;
    FitScale(printed, page.size());
    printed.Height = page.height();
    const QPoint p = PixelMap(printed)(35, 40);
    EXPECT_EQ(colorAt(page, p.x(), p.y()), kNetEtch);

    // Look-through follows the box at once, on every window.
    mMain->board().LayerList[0].Shown = 1; // ETCH-L1
    bar().ShowMarked->setChecked(true);
    EXPECT_TRUE(bar().DrawNetButton->isChecked());
    int dots = 0; // the dotted pen of style 13 along layer 1's etch
    for (float x = 10; x < 60; x += 0.25f)
        dots += at(top, x, 20) == kNetGraphic;
    EXPECT_GT(dots, 10);
}

struct ReleaseCase {
    const char* name;
    std::function<void(NetViewer&, TMainForm&)> release;
};

TEST_F(NetViewer, EachWayTheHeldNetIsReleased) {
    const std::vector<ReleaseCase> causes{
        {"second press", [](NetViewer&, TMainForm& m) { m.commandPanel().DrawNetButton->click(); }},
        {"net text edited",
         [](NetViewer&, TMainForm& m) {
             QTest::keyClick(m.commandPanel().NetCombo, Qt::Key_Backspace);
         }},
        {"pin picked on the board", [](NetViewer&, TMainForm& m) { m.releaseDrawNet(); }},
        {"Redraw", [](NetViewer&, TMainForm& m) { m.commandPanel().RedrawButton->click(); }},
        {"Redraw all", [](NetViewer&, TMainForm& m) { m.commandPanel().RedrawAllButton->click(); }},
    };
    for (const ReleaseCase& c : causes) {
        SCOPED_TRACE(c.name);
        bar().NetCombo->setEditText("SIG");
        bar().DrawNetButton->click();
        ASSERT_TRUE(bar().DrawNetButton->isChecked());
        c.release(*this, *mMain);
        EXPECT_FALSE(bar().DrawNetButton->isChecked());
        top->redraw();
        EXPECT_NE(at(top, 35, 20), kNetEtch);
    }
}

TEST_F(NetViewer, DeactivationDrawsThePointersMarksBackAndIsGuardedWhileClosing) {
    const Board& b = mMain->board();
    Index u71 = kNone;
    for (std::size_t i = 0; i < b.PinStore.size(); ++i)
        if (b.PinStore[i].PinName == "U7-1")
            u71 = static_cast<Index>(i);
    const auto hover = [&] {
        // What the pointer leaves on the board: the pin and its part in the hover style.
        top->paintOver([&](BoardPainter& p) {
            p.DrawPinMark(b.PinStore[static_cast<std::size_t>(u71)], kStyleHover);
            p.DrawComponent(b.CompList.find("U7"), kStyleHover);
        });
        mMain->state().MarkedHoverPin = u71;
        mMain->state().HighlightedPartPin = u71;
        top->CompInfoPanel->show();
    };
    hover();
    activate(bottom);
    EXPECT_EQ(mMain->state().MarkedHoverPin, kNone);
    EXPECT_EQ(mMain->state().HighlightedPartPin, kNone);
    EXPECT_FALSE(top->CompInfoPanel->isVisible());
    EXPECT_EQ(at(top, 20, 70), 0xC0C0C0u); // pin style 1
    EXPECT_EQ(at(top, 30, 80), 0xC0C0C0u); // part style 5

    activate(top);
    hover();
    mMain->state().CloseGuard = true;
    top->FormDeactivate();
    EXPECT_EQ(mMain->state().MarkedHoverPin, u71);
    EXPECT_TRUE(top->CompInfoPanel->isVisible());
    EXPECT_EQ(at(top, 20, 70), 0x00FF00u);
}

} // namespace
