#pragma once

/// @brief Everything a load asks of the user or shows on the main window, as one interface. The
/// viewer answers with real dialogs and widgets, the command-line tool with its flags, and tests
/// with scripted answers, so every branch of a load runs without a window.

#include <QString>

#include <string>
#include <vector>

namespace parvix {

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
    /// Busy (true) or normal (false) pointer.
    virtual void setBusy(bool busy) { (void)busy; }
    /// Shows the progress panel with a text such as "Analyzed 3000 geometrical elements".
    virtual void showProgress(const QString& text) { (void)text; }
    /// Hides the progress panel.
    virtual void hideProgress() {}
};

} // namespace parvix
