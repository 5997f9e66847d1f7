/*
 * Runs the print and clipboard commands against the host's active board window and shows dialogs
 * and errors through the interaction object. printer() makes the printer on first use and then
 * keeps it, so a page or orientation chosen in one dialog carries over to later print commands.
 * printpcb draws the layer anew through a copy of the window's view, sized to the painter's
 * viewport. printView paints a grab of the window scaled onto the page. Both report a painter that
 * cannot begin as an error and stop there.
 */
#include "printing.h"

#include "boardhost.h"
#include "guiinteraction.h"
#include "mdichild.h"

#include "core/render/viewgeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QPainter>
#include <QPrinter>

namespace parvix {

namespace {

const QString kPrinterNotStarted = QStringLiteral("The printer could not be started.");

} // namespace

Printing::Printing(BoardHost& host, GuiInteraction& ui) : mHost(host), mUi(ui) {}

Printing::~Printing() = default;

// Made in high resolution on the first call only; every later call returns the same printer, so
// settings chosen in any dialog persist.
QPrinter& Printing::printer() {
    if (!mPrinter)
        mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *mPrinter;
}

void Printing::printerSetup() {
    // Set before the dialog, so the dialog opens with landscape already chosen; the dialog's
    // answer is not used here.
    printer().setPageOrientation(QPageLayout::Landscape);
    mUi.choosePrinter(printer(), QStringLiteral("Printer Setup"));
}

void Printing::printViewCommand() {
    TMDIChild* w = mHost.activeBoardWindow();
    if (!w)
        return;
    // Printing happens only when the dialog answers true.
    if (mUi.choosePrinter(printer(), QString()))
        printView(*w, printer());
}

void Printing::printLayerCommand() {
    TMDIChild* w = mHost.activeBoardWindow();
    if (!w)
        return;
    mUi.choosePrinter(printer(), QStringLiteral("Print Layer")); // printing follows either way
    printpcb(*w, printer());
}

void Printing::printpcb(TMDIChild& w, QPaintDevice& target) {
    QPainter painter;
    if (!painter.begin(&target)) {
        mUi.error(kPrinterNotStarted);
        return;
    }
    // A copy of the window's view, fitted to the page: the window's own picture stays as it is.
    TPcb page = w.Pcb;
    page.Printing = 1;
    // The viewport is given in the device's own pixels, so the fitted scale follows the page's
    // resolution rather than the screen's.
    const QRect area = painter.viewport();
    SetViewBounds(page, mHost.board());
    FitScale(page, area.size());
    page.Width = area.width();
    page.Height = area.height();
    w.setWindowTitle(w.redrawCaption());
    const DrawOptions options = mHost.drawOptions(w);
    BoardPainter(painter, mHost.board(), page, options).redraw();
    painter.end();
}

void Printing::printView(TMDIChild& w, QPrinter& target) {
    // The panel's visibility is remembered, so the panel is hidden only for the grab and then
    // comes back as it was.
    const bool panelShown = w.CompInfoPanel->isVisible();
    w.CompInfoPanel->hide();
    const QPixmap shot = w.grab();
    w.CompInfoPanel->setVisible(panelShown);
    QPainter painter;
    if (!painter.begin(&target)) {
        mUi.error(kPrinterNotStarted);
        return;
    }
    const QRect area = painter.viewport();
    // Keeps the aspect ratio: an 800 x 600 grab on a 4000 x 2000 viewport becomes 2666 x 2000,
    // because the height limits it (800*2000/600, truncated). It is drawn from the viewport's
    // top-left, so the spare width stays blank on the right.
    const QSize fitted = shot.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(area.topLeft(), fitted), shot);
    painter.end();
}

void Printing::copyToClipboard() {
    TMDIChild* w = mHost.activeBoardWindow();
    if (!w)
        return;
    // A null image is taken as too large to copy; the message then names the surface's pixel size
    // so the user can zoom out.
    const QImage picture = w->Pcb1->copyPicture();
    if (picture.isNull()) {
        mUi.error(QStringLiteral("Layer %1 is too large to copy at this zoom (%2 x %3 pixels). "
                                 "Zoom out and copy again.")
                      .arg(w->Pcb.Layer)
                      .arg(w->Pcb1->width())
                      .arg(w->Pcb1->height()));
        return;
    }
    // The message follows only after the image is on the clipboard.
    QApplication::clipboard()->setImage(picture);
    mUi.information(QStringLiteral("Layer %1 copied to clipboard.").arg(w->Pcb.Layer));
}

} // namespace parvix
