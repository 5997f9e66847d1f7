/*
 * Implements the viewer's dialogs and main-window updates for a load. Every dialog is parented to
 * the attached LoadDisplay's dialogParent, or to no window before attach; the main-window setters
 * do nothing without a display. File choices give nullopt when the dialog is cancelled or returns
 * no file, and password questions give nullopt only when cancelled. chooseExport chains the
 * options dialog and the save dialog, and the busy pointer is kept as a single flag rather than a
 * count.
 */
#include "guiinteraction.h"

#include "bomneuselectform.h"
#include "texts.h"

#include "core/io/choicemodel.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>

namespace parvix {

QWidget* GuiInteraction::parentWidget() const {
    return mDisplay ? mDisplay->dialogParent() : nullptr;
}

bool GuiInteraction::confirm(const QString& question) {
    // Yes is the default button, and any answer other than Yes counts as No.
    return QMessageBox::question(parentWidget(), texts::kMainCaption, texts::forDisplay(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void GuiInteraction::information(const QString& message) {
    QMessageBox::information(parentWidget(), texts::kMainCaption, texts::forDisplay(message));
}

void GuiInteraction::error(const QString& message) {
    QMessageBox::critical(parentWidget(), texts::kMainCaption, texts::forDisplay(message));
}

std::optional<QString> GuiInteraction::chooseFile(const OpenFileRequest& request) {
    QFileDialog dialog(parentWidget(), QStringLiteral("Open"), request.initialFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The default suffix is appended only when the chosen name has no ending.
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Archives, and the loose tables a layout may be opened from.
    dialog.setNameFilters({request.filter,
                           QStringLiteral("Neutral files (*.rte *.RTE pins*.* *_rte.txt *.neu)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // ExistingFile mode allows one file, so the first selected file is the choice.
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> GuiInteraction::chooseCompareFile(const QString& folder) {
    QFileDialog dialog(parentWidget(), QStringLiteral("Compare with an older revision"), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The "*.zip*" pattern also matches names with more text after ".zip".
    dialog.setNameFilters({QStringLiteral("Layouts (*.zip* *.rte *.RTE pins*.* *_rte.txt *.neu)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> GuiInteraction::chooseSchematicFile(const QString& folder) {
    QFileDialog dialog(parentWidget(), QStringLiteral("Open schematic (PDF)"), folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("PDF files (*.pdf *.PDF)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> GuiInteraction::askPdfPassword(const QString& pdfPath, bool again) {
    bool ok = false;
    // `again` changes only the prompt; the dialog is otherwise the same.
    const QString prompt = again ? QStringLiteral("Wrong password. Password for %1:")
                                 : QStringLiteral("Password for %1:");
    const QString text =
        QInputDialog::getText(parentWidget(), texts::kMainCaption, prompt.arg(pdfPath),
                              QLineEdit::Password, QString(), &ok);
    // A confirmed empty entry comes back as an empty string, not as nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

bool GuiInteraction::chooseInputs(ChoiceModel& model) {
    // The choice dialog made at start is reused when the display has one; otherwise a dialog is
    // built just for this call and destroyed on return.
    if (mDisplay && mDisplay->choiceDialog())
        return mDisplay->choiceDialog()->choose(model);
    TBomNeuSelectForm dialog(parentWidget());
    return dialog.choose(model);
}

std::optional<ExportChoice> GuiInteraction::chooseExport(const ExportRequest& request) {
    ExportOptionsDialog options(request, parentWidget());
    // Cancelling the options dialog skips the save dialog altogether.
    if (options.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString path = QFileDialog::getSaveFileName(
        parentWidget(), QStringLiteral("Export %1").arg(exportTitle(request.format)),
        request.suggestedPath, exportFilter(request.format));
    if (path.isEmpty())
        return std::nullopt;
    // The options are read after the dialog has closed; the dialog object still lives in this
    // scope, so its widgets still hold the answers.
    return ExportChoice{path, options.units(), options.perPart()};
}

std::optional<QByteArray> GuiInteraction::askArchivePassword(const QString& archivePath) {
    bool ok = false;
    const QString text = QInputDialog::getText(parentWidget(), texts::kMainCaption,
                                               QStringLiteral("Password for %1:").arg(archivePath),
                                               QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    // The password is handed on as UTF-8 bytes.
    return text.toUtf8();
}

bool GuiInteraction::choosePrinter(QPrinter& printer, const QString& title) {
    QPrintDialog dialog(&printer, parentWidget());
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

void GuiInteraction::setMainCaption(const QString& caption) {
    if (mDisplay)
        mDisplay->setMainCaption(caption);
}

void GuiInteraction::setViewBomEnabled(bool enabled) {
    if (mDisplay)
        mDisplay->setViewBomEnabled(enabled);
}

void GuiInteraction::setNetNames(const std::vector<std::string>& names) {
    if (mDisplay)
        mDisplay->setNetNames(names);
}

void GuiInteraction::clearPinReferences() {
    if (mDisplay)
        mDisplay->clearPinReferences();
}

void GuiInteraction::loadStarting() {
    if (mDisplay)
        mDisplay->loadStarting();
}

void GuiInteraction::setBusy(bool busy) {
    // A pointer shape, not a count: the load sets "normal" at several points on its way.
    if (busy && !mBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && mBusy)
        QApplication::restoreOverrideCursor();
    mBusy = busy;
}

void GuiInteraction::showProgress(const QString& text) {
    if (mDisplay)
        mDisplay->showProgress(text);
}

void GuiInteraction::hideProgress() {
    if (mDisplay)
        mDisplay->hideProgress();
}

void GuiInteraction::showLayerPanel() {
    if (mDisplay)
        mDisplay->showLayerPanel();
}

} // namespace parvix
