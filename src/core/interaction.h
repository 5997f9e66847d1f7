#pragma once

/// @brief Everything a load asks of the user or shows on the main window, as one interface. The
/// viewer answers with real dialogs and widgets, the command-line tool with its flags, and tests
/// with scripted answers, so every branch of a load runs without a window.

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace parvix {

class ChoiceModel;

/// @brief What the open dialog of a load shows: it picks one existing file.
struct OpenFileRequest {
    QString initialFolder;                                 ///< empty: the dialog's own default
    QString filter = QStringLiteral("Zip Files (*.zip*)"); ///< name filter in Qt's form
    QString defaultSuffix = QStringLiteral("neu");         ///< added to a typed name without one
};

class Interaction {
public:
    virtual ~Interaction() = default;

    /// A question with Yes and No; true for Yes.
    virtual bool confirm(const QString& question) = 0;
    /// An information or warning message with an OK button.
    virtual void information(const QString& message) = 0;

    /// The main window's caption.
    virtual void setMainCaption(const QString& caption) { (void)caption; }
    /// Enables or disables the "View &BOM" command.
    virtual void setViewBomEnabled(bool enabled) { (void)enabled; }
    /// Fills the net-name drop-down, in the net index's order (8-bit model text).
    virtual void setNetNames(const std::vector<std::string>& names) { (void)names; }
    /// Forgets the pin and net the find and click commands hold (a new neutral file is read).
    virtual void clearPinReferences() {}
    /// A load begins: hide the view controls, empty the lists that show the board (parts list,
    /// additional layers, net and pin drop-downs), untick and disable "Values", untick "Wires",
    /// hide the parts-list window.
    virtual void loadStarting() {}
    /// Busy (true) or normal (false) pointer.
    virtual void setBusy(bool busy) { (void)busy; }
    /// Shows the progress panel with a text such as "Analyzed 3000 geometrical elements".
    virtual void showProgress(const QString& text) { (void)text; }
    /// Hides the progress panel.
    virtual void hideProgress() {}
    /// The wiring and graphics table has been read: show the additional-layers panel, active,
    /// with the board's graphic layers. It stays shown when a later step ends the load.
    virtual void showLayerPanel() {}

    /// The open dialog; the chosen file (it must exist), or nothing when cancelled.
    virtual std::optional<QString> chooseFile(const OpenFileRequest& request) {
        (void)request;
        return std::nullopt;
    }
    /// The choice dialog: shows the model's lists and waits (modally) until poll() reports OK or
    /// Cancel; true for OK. Without a dialog, the preselected neutral entry is taken (defined
    /// beside ChoiceModel in io, so that nothing here depends on a folder above).
    virtual bool chooseInputs(ChoiceModel& model);
    /// Asks for the password of an archive after the one in use did not fit (the typed text must
    /// never be echoed or kept); nothing when the user gives up.
    virtual std::optional<QByteArray> askArchivePassword(const QString& archivePath) {
        (void)archivePath;
        return std::nullopt;
    }
};

} // namespace parvix
