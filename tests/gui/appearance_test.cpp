// The desktop's dark look on the program's own widgets, the board's pictures unchanged by it, and
// the icons at two device pixels per pixel.

#include "gui/appearance.h"
#include "gui/appicon.h"
#include "gui/layerpanel.h"
#include "viewerfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

/// The dark look for one test; the look the other tests run in comes back afterwards.
class DarkLook : public Viewer {
protected:
    void SetUp() override {
        mPalette = QApplication::palette();
        mStyle = QApplication::style()->name();
        Viewer::SetUp();
    }
    void TearDown() override {
        Viewer::TearDown();
        QApplication::setStyle(QStyleFactory::create(mStyle));
        QApplication::setPalette(mPalette);
    }
    QPalette mPalette;
    QString mStyle;
};

TEST_F(DarkLook, WidgetsTurnDarkAndTheBoardKeepsItsColours) {
    load();
    ASSERT_NE(active(), nullptr);
    const QImage light = active()->Pcb1->picture();
    ASSERT_FALSE(isDarkPalette(QApplication::palette()));

    followDesktopLook(false); // light asked, light given: nothing changes
    EXPECT_FALSE(isDarkPalette(QApplication::palette()));
    followDesktopLook(std::nullopt);
    EXPECT_FALSE(isDarkPalette(QApplication::palette()));

    followDesktopLook(true);
    EXPECT_TRUE(isDarkPalette(QApplication::palette()));
    QApplication::processEvents(); // the open windows hear of the new palette
    for (QWidget* w :
         {static_cast<QWidget*>(mMain.get()), static_cast<QWidget*>(bar().PinsCheckBox),
          static_cast<QWidget*>(mMain->layerPanel().LayerCLBox)})
        EXPECT_TRUE(isDarkPalette(w->palette())) << w->metaObject()->className();

    active()->redraw();
    EXPECT_EQ(active()->Pcb1->picture(), light);

    // "Don't flip last layer" off shows in the look's text colour, not black on dark.
    bar().FlipCheckBox->setChecked(true);
    EXPECT_EQ(bar().FlipCheckBox->palette().color(QPalette::WindowText), QColor(Qt::red));
    bar().FlipCheckBox->setChecked(false);
    EXPECT_EQ(bar().FlipCheckBox->palette().color(QPalette::WindowText),
              darkPalette().color(QPalette::WindowText));
}

TEST(Icons, SharpAtTwoDevicePixelsPerPixel) {
    // The program's icon has a drawing of its own at the device size.
    const QPixmap icon = appIcon().pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(16, 16));
    QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        paintAppIcon(p, 32);
    }
    EXPECT_EQ(icon.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn);

    // The tool panel's glyphs come in the device size too, not as a smaller one scaled up.
    TMainForm main;
    for (QToolButton* b : {main.actions().OpenBtn, main.actions().CopyBtn}) {
        const QPixmap glyph = b->icon().pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(glyph.size(), QSize(32, 32));
        EXPECT_FALSE(b->icon().availableSizes().isEmpty());
        bool native = false;
        for (const QSize& s : b->icon().availableSizes())
            native = native || s.width() >= 32;
        EXPECT_TRUE(native) << b->toolTip().toStdString();
    }
}

} // namespace
