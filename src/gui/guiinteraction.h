#pragma once

/// @brief The viewer's answers to a load: message boxes, the open dialog, the choice dialog, the
/// password question and the busy pointer; what the load shows on the main window goes to the
/// main window through LoadDisplay. Tests derive from it and replace the dialogs.

#include "exports.h"

#include "core/interaction.h"

class QPrinter;
class QWidget;

namespace parvix {

class TBomNeuSelectForm;

/// @brief What a load shows on the main window besides its dialogs (see Interaction for each).
class LoadDisplay {
public:
    virtual ~LoadDisplay() = default;
    /// The window that owns the load's dialogs.
    virtual QWidget* dialogParent() = 0;
    /// The choice dialog made at start, shown by each load.
    virtual TBomNeuSelectForm* choiceDialog() = 0;
    virtual void setMainCaption(const QString& caption) = 0;
    virtual void setViewBomEnabled(bool enabled) = 0;
    virtual void setNetNames(const std::vector<std::string>& names) = 0;
    virtual void clearPinReferences() = 0;
    virtual void loadStarting() = 0;
    virtual void showProgress(const QString& text) = 0;
    virtual void hideProgress() = 0;
    virtual void showLayerPanel() = 0;
};

class GuiInteraction : public Interaction {
public:
    GuiInteraction() = default;
    void attach(LoadDisplay* display) { mDisplay = display; }

    // The dialogs (virtual, so that tests can answer them).
    bool confirm(const QString& question) override;
    void information(const QString& message) override;
    /// The error box of a failed load or command.
    virtual void error(const QString& message);
    std::optional<QString> chooseFile(const OpenFileRequest& request) override;
    bool chooseInputs(ChoiceModel& model) override;
    std::optional<QByteArray> askArchivePassword(const QString& archivePath) override;
    /// The platform's print dialog on `printer`, captioned `title` (empty: the dialog's own): the
    /// printer to print on, its page set-up and orientation. True when confirmed; the choices are
    /// then the printer's, otherwise it stays as it was.
    virtual bool choosePrinter(QPrinter& printer, const QString& title);
    /// An export's options (ExportOptionsDialog), then the file in the standard save dialog, which
    /// asks before it replaces one. Nullopt when either is cancelled.
    virtual std::optional<ExportChoice> chooseExport(const ExportRequest& request);
    /// "Compare with...": the layout to compare the open one with (a file of a layout, its
    /// folder or an archive), in an open dialog starting in `folder`. Nullopt when cancelled.
    virtual std::optional<QString> chooseCompareFile(const QString& folder);
    /// "Open schematic (PDF)...": the PDF to open, in an open dialog starting in `folder`.
    /// Nullopt when cancelled.
    virtual std::optional<QString> chooseSchematicFile(const QString& folder);
    /// The password of the PDF `pdfPath`; `again` after a wrong one. Nullopt when cancelled.
    virtual std::optional<QString> askPdfPassword(const QString& pdfPath, bool again);

    // The main window's state.
    void setMainCaption(const QString& caption) override;
    void setViewBomEnabled(bool enabled) override;
    void setNetNames(const std::vector<std::string>& names) override;
    void clearPinReferences() override;
    void loadStarting() override;
    void setBusy(bool busy) override;
    void showProgress(const QString& text) override;
    void hideProgress() override;
    void showLayerPanel() override;

protected:
    QWidget* parentWidget() const;

private:
    LoadDisplay* mDisplay = nullptr;
    bool mBusy = false;
};

} // namespace parvix
