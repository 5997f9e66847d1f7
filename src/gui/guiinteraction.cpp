#include "guiinteraction.h"

#include "bomneuselectform.h"
#include "core/io/choicemodel.h"
#include "mainform.h"
#include "texts.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressBar>

namespace parvix {

bool GuiInteraction::confirm(const QString& question) {
    return QMessageBox::question(mMain, texts::kMainCaption, texts::forDisplay(question),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void GuiInteraction::information(const QString& message) {
    QMessageBox::information(mMain, texts::kMainCaption, texts::forDisplay(message));
}

void GuiInteraction::error(const QString& message) {
    QMessageBox::critical(mMain, texts::kMainCaption, texts::forDisplay(message));
}

std::optional<QString> GuiInteraction::chooseFile(const OpenFileRequest& request) {
    QFileDialog dialog(mMain, QStringLiteral("Open"), request.initialFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Archives, and the loose tables a layout may be opened from.
    dialog.setNameFilters({request.filter,
                           QStringLiteral("Neutral files (*.rte *.RTE pins*.* *_rte.txt *.neu)"),
                           QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool GuiInteraction::chooseInputs(ChoiceModel& model) {
    if (mMain && mMain->choiceDialog())
        return mMain->choiceDialog()->choose(model);
    TBomNeuSelectForm dialog(mMain);
    return dialog.choose(model);
}

std::optional<QByteArray> GuiInteraction::askArchivePassword(const QString& archivePath) {
    bool ok = false;
    const QString text = QInputDialog::getText(mMain, texts::kMainCaption,
                                               QStringLiteral("Password for %1:").arg(archivePath),
                                               QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text.toUtf8();
}

void GuiInteraction::setMainCaption(const QString& caption) {
    if (mMain)
        mMain->setWindowTitle(caption);
}

void GuiInteraction::setViewBomEnabled(bool enabled) {
    if (mMain)
        mMain->ViewBOM1->setEnabled(enabled);
}

void GuiInteraction::setNetNames(const std::vector<std::string>& names) {
    if (!mMain)
        return;
    mMain->NetCombo->clear();
    for (const std::string& n : names)
        mMain->NetCombo->addItem(toQString(n));
    mMain->NetCombo->setEditText(QStringLiteral("( Net Name )"));
}

void GuiInteraction::clearPinReferences() {
    if (mMain)
        mMain->state.clearPins();
}

void GuiInteraction::loadStarting() {
    if (mMain)
        mMain->prepareForLoad();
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
    if (!mMain)
        return;
    mMain->ProgressPanel->setFormat(text);
    mMain->ProgressPanel->setVisible(true);
    mMain->ProgressPanel->repaint();
}

void GuiInteraction::hideProgress() {
    if (mMain)
        mMain->ProgressPanel->setVisible(false);
}

} // namespace parvix
