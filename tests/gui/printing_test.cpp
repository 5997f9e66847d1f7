#include "gui/printing.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QPrinter>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, PrintsTheLayerAndTheViewToPdf) {
    load();
    TMDIChild* w = active();
    bar().ZoomSpinEdit->setValue(300);
    const QImage screen = w->Pcb1->picture();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString layerPdf = mDir.filePath("layer.pdf");
    printer.setOutputFileName(layerPdf);
    mMain->printing().printpcb(*w, printer);
    EXPECT_GT(QFileInfo(layerPdf).size(), 1000);
    EXPECT_EQ(w->Pcb1->picture(), screen); // the window's picture is untouched
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);

    const QString viewPdf = mDir.filePath("view.pdf");
    printer.setOutputFileName(viewPdf);
    w->CompInfoPanel->show();
    mMain->printing().printView(*w, printer);
    EXPECT_GT(QFileInfo(viewPdf).size(), 1000);
    EXPECT_TRUE(w->CompInfoPanel->isVisible()); // shown again afterwards
}

TEST_F(Viewer, CopyPutsTheWholePictureOnTheClipboard) {
    load();
    TMDIChild* w = active();
    bar().ZoomSpinEdit->setValue(200);
    acts().CopyItem->trigger();
    const QImage copied = QApplication::clipboard()->image();
    // The whole picture, not the visible part, pixel for pixel what the window's tiles hold.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), w->Pcb1->picture());
    EXPECT_GT(copied.width(), w->visibleSize().width());
    EXPECT_EQ(mUi->messages.last(), "Layer 1 copied to clipboard.");
}

TEST_F(Viewer, APictureTooLargeForTheClipboardIsRefusedWithAMessage) {
    load();
    TMDIChild* w = active();
    bar().ZoomSpinEdit->setValue(600);
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 6.0f); // the window itself zooms as far as it likes
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const qint64 limit = PcbSurface::MaxPixels;
    PcbSurface::MaxPixels = qint64(w->Pcb1->width()) * w->Pcb1->height() - 1;
    acts().CopyItem->trigger();
    PcbSurface::MaxPixels = limit;
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    ASSERT_FALSE(mUi->errors.isEmpty());
    EXPECT_TRUE(mUi->errors.last().startsWith("Layer 1 is too large to copy at this zoom"))
        << mUi->errors.last().toStdString();
}

} // namespace
