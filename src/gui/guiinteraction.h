#pragma once

/// @brief The viewer's answers to a load: message boxes, the open dialog, the choice dialog, the
/// busy pointer and the progress panel. Tests derive from it and replace the dialogs.

#include "core/interaction.h"

namespace parvix {

class TMainForm;

class GuiInteraction : public Interaction {
public:
    GuiInteraction() = default;
    void attach(TMainForm* main) { mMain = main; }

    // The dialogs (virtual, so that tests can answer them).
    bool confirm(const QString& question) override;
    void information(const QString& message) override;
    /// The error box of a failed load or command.
    virtual void error(const QString& message);
    std::optional<QString> chooseFile(const OpenFileRequest& request) override;
    bool chooseInputs(ChoiceModel& model) override;
    std::optional<QByteArray> askArchivePassword(const QString& archivePath) override;

    // The main window's state.
    void setMainCaption(const QString& caption) override;
    void setViewBomEnabled(bool enabled) override;
    void setNetNames(const std::vector<std::string>& names) override;
    void clearPinReferences() override;
    void loadStarting() override;
    void setBusy(bool busy) override;
    void showProgress(const QString& text) override;
    void hideProgress() override;

protected:
    TMainForm* mMain = nullptr;

private:
    bool mBusy = false;
};

} // namespace parvix
