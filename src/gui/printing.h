#pragma once

/// @brief Printing and the clipboard: the printer set-up, "&Print View" (the window as shown,
/// scaled to the page), "Print Layer" (the window's layer drawn anew at the page's resolution)
/// and "&Copy" (the window's whole picture as a bitmap).

#include <memory>

class QPaintDevice;
class QPrinter;

namespace parvix {

class BoardHost;
class GuiInteraction;
class TMDIChild;

class Printing {
public:
    /// `ui` shows the print dialog, messages and errors.
    Printing(BoardHost& host, GuiInteraction& ui);
    ~Printing();

    /// The printer the print commands use (landscape after "Printer &Setup..").
    QPrinter& printer();

    /// "Printer &Setup..": landscape, then the print dialog, where the printer and its page are
    /// chosen for the print commands.
    void printerSetup();
    /// "&Print View" on the active window: the print dialog, then printView unless cancelled.
    void printViewCommand();
    /// "Print Layer" on the active window: the print dialog, then printpcb whatever its answer.
    void printLayerCommand();
    /// "&Copy": the active window's picture on the clipboard, and a message saying so.
    void copyToClipboard();

    /// The window's layer drawn anew on the printer's page (or any page), fitted to the page
    /// without zoom, with a held net highlight; the window's own picture stays as it is.
    void printpcb(TMDIChild& window, QPaintDevice& page);
    /// The window as it is shown, scaled to the page, without the component info panel.
    void printView(TMDIChild& window, QPrinter& printer);

private:
    BoardHost& mHost;
    GuiInteraction& mUi;
    std::unique_ptr<QPrinter> mPrinter;
};

} // namespace parvix
