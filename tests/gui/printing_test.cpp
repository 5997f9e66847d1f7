/*
 * Covers printing and copying a board window. The layer and the view are printed straight to PDF
 * files, and the window's picture, zoom and information panel must come through unchanged. The
 * print commands run through a stubbed print dialog, where the user's answer decides whether the
 * chosen file, the earlier printer or nothing gets the output. The last tests copy the whole tiled
 * picture to the clipboard, and refuse when it exceeds PcbSurface::MaxPixels.
 */
#include "gui/printing.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QFrame>
#include <QPrinter>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, PrintsTheLayerAndTheViewToPdf) {
    load();
    TMDIChild* w = active();
    // A spin value of 300 sets a zoom of 3.0.
    bar().ZoomSpinEdit->setValue(300);
    const QImage screen = w->Pcb1->picture();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageOrientation(QPageLayout::Landscape);
    const QString layerPdf = mDir.filePath("layer.pdf");
    printer.setOutputFileName(layerPdf);
    mMain->printing().printpcb(*w, printer);
    // More than 1000 bytes is taken as a PDF with a drawing in it.
    EXPECT_GT(QFileInfo(layerPdf).size(), 1000);
    EXPECT_EQ(w->Pcb1->picture(), screen); // the window's picture is untouched
    EXPECT_FLOAT_EQ(w->Pcb.Zoom, 3.0f);

    const QString viewPdf = mDir.filePath("view.pdf");
    printer.setOutputFileName(viewPdf);
    // The panel is shown before the view print, which must leave it visible.
    w->CompInfoPanel->show();
    mMain->printing().printView(*w, printer);
    EXPECT_GT(QFileInfo(viewPdf).size(), 1000);
    EXPECT_TRUE(w->CompInfoPanel->isVisible()); // shown again afterwards
}

/// A print command and the user's answer in its print dialog.
struct PrintCase {
    const char* name;
    // A pointer to the MainActions member that holds the command's action, applied with acts().*.
    QAction* MainActions::*command;
    bool confirmed;
    // The orientation the stub records when the dialog opens.
    QPageLayout::Orientation dialogOpensIn;
    enum { Nothing, ToTheChosenFile, ToThePrinterAsItWas } printed;
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintCommands : public Viewer, public ::testing::WithParamInterface<PrintCase> {};

// Each command shows the print dialog, where the printer is chosen, before anything is printed.
TEST_P(PrintCommands, ChooseThePrinterInThePrintDialogFirst) {
    const PrintCase& c = GetParam();
    load();
    QPrinter& printer = mMain->printing().printer();
    const QString earlier = mDir.filePath("earlier.pdf");
    const QString chosen = mDir.filePath("chosen.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The printer starts on earlier.pdf in portrait. Only a confirmed dialog moves it to
    // chosen.pdf.
    printer.setOutputFileName(earlier);
    printer.setPageOrientation(QPageLayout::Portrait);
    mUi->print = [&](QPrinter& p) {
        if (c.confirmed)
            p.setOutputFileName(chosen);
        return c.confirmed;
    };
    (acts().*c.command)->trigger();
    ASSERT_EQ(mUi->printDialogs.size(), 1u);
    EXPECT_EQ(mUi->printDialogs[0], c.dialogOpensIn);
    // At most one of the two files may appear, depending on the case's expected outcome.
    EXPECT_EQ(QFileInfo::exists(chosen), c.printed == PrintCase::ToTheChosenFile);
    EXPECT_EQ(QFileInfo::exists(earlier), c.printed == PrintCase::ToThePrinterAsItWas);
    EXPECT_TRUE(mUi->errors.isEmpty()) << mUi->errors.join('|').toStdString();
}

// For example, a cancelled layer print still goes to earlier.pdf, while a cancelled view print and
// a confirmed setup print nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintCommands,
    ::testing::Values(PrintCase{"SetupStartsInLandscape", &MainActions::PrinterSetupItem, true,
                                QPageLayout::Landscape, PrintCase::Nothing},
                      PrintCase{"LayerOnTheChosenPrinter", &MainActions::PrintLayerItem, true,
                                QPageLayout::Portrait, PrintCase::ToTheChosenFile},
                      PrintCase{"LayerPrintedAlsoAfterACancel", &MainActions::PrintLayerItem, false,
                                QPageLayout::Portrait, PrintCase::ToThePrinterAsItWas},
                      PrintCase{"ViewOnTheChosenPrinter", &MainActions::PrintViewItem, true,
                                QPageLayout::Portrait, PrintCase::ToTheChosenFile},
                      PrintCase{"ViewNotPrintedAfterACancel", &MainActions::PrintViewItem, false,
                                QPageLayout::Portrait, PrintCase::Nothing}),
    [](const auto& p) { return std::string(p.param.name); });

// The viewer's own print dialog is the platform's, with its choice of printer.
TEST(PrintDialog, IsThePlatformsDialogWithThePrinterChoice) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    GTEST_SKIP() << "the system's own print dialog is no widget a test can close";
#endif
    GuiInteraction ui;
    QPrinter printer(QPrinter::HighResolution);
    std::string shown;
    // Runs once the modal dialog's event loop starts. It records the dialog's class and title,
    // then closes it, so choosePrinter returns false.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown =
                dialog->metaObject()->className() + (": " + dialog->windowTitle().toStdString());
            dialog->close();
        }
    });
    EXPECT_FALSE(ui.choosePrinter(printer, QStringLiteral("Print Layer")));
    EXPECT_EQ(shown, "QPrintDialog: Print Layer");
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
    // The limit is static, so it is restored right after the copy. One pixel below the surface's
    // size forces a refusal.
    const qint64 limit = PcbSurface::MaxPixels;
    PcbSurface::MaxPixels = qint64(w->Pcb1->width()) * w->Pcb1->height() - 1;
    acts().CopyItem->trigger();
    PcbSurface::MaxPixels = limit;
    // The refused copy leaves the earlier clipboard text in place.
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    ASSERT_FALSE(mUi->errors.isEmpty());
    EXPECT_TRUE(mUi->errors.last().startsWith("Layer 1 is too large to copy at this zoom"))
        << mUi->errors.last().toStdString();
}

} // namespace
