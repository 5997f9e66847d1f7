/*
 * Turns the key events of one board window into display and view commands. A typed "n" or "N"
 * steps the host's notes round; any other character is folded to lower case, looked up in a fixed
 * table, and the command found is dispatched by run to box toggles on the host, layer steps, zoom
 * or a composite snapshot. Ctrl key-down and key-up drive a temporary unmirrored view through the
 * window's TempNoFlip flag. The class only holds references to the window and the host and keeps
 * no state of its own.
 */
#include "keycommands.h"

#include "compinfopanel.h"
#include "mdichild.h"
#include "notespanel.h"

#include <array>

namespace parvix {

namespace {

using Command = KeyCommands::Command;

// One row of the key table: a character and the command it selects.
struct KeyBinding {
    char key; ///< letters in lower case
    Command command;
};

// Searched front to back by commandOf; each key appears once, so the first match is the only one.
// Binding a new key needs a row here and a case in run.
constexpr std::array kKeyTable{
    KeyBinding{'b', Command::BlackWhite},
    KeyBinding{'d', Command::Designators},
    KeyBinding{'v', Command::Vias},
    KeyBinding{'w', Command::Wires},
    KeyBinding{'p', Command::PinsAndPads},
    KeyBinding{'y', Command::LookThrough},
    KeyBinding{'+', Command::NextLayer},
    KeyBinding{'-', Command::PreviousLayer},
    KeyBinding{'/', Command::ZoomOut},
    KeyBinding{'*', Command::ZoomIn},
    KeyBinding{'l', Command::TopOrBottomLayer},
    KeyBinding{'s', Command::Snapshot},
    KeyBinding{'i', Command::InfoCycle},
};

} // namespace

KeyCommands::KeyCommands(TMDIChild& window, BoardHost& host) : mWindow(window), mHost(host) {}

std::optional<KeyCommands::Command> KeyCommands::commandOf(QChar key) {
    const char16_t c = key.unicode();
    // The table holds only ASCII, so wider characters never match; the check also keeps the
    // narrowing cast below from folding one onto an ASCII key, e.g. U+0162 would otherwise become
    // 'b'.
    if (c >= 0x80)
        return std::nullopt;
    // Only A to Z are folded, so 'B' becomes 'b' while '+', '-', '*' and '/' pass unchanged.
    const char lower =
        c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    for (const KeyBinding& binding : kKeyTable)
        if (binding.key == lower)
            return binding.command;
    return std::nullopt;
}

void KeyCommands::FormKeyPress(QChar key) {
    // N and Shift+N step through the measurement round, where the host keeps notes.
    if (key == QLatin1Char('n') || key == QLatin1Char('N')) {
        // Without a notes controller the key does nothing, but it still returns, so "n" never
        // reaches the table.
        if (NotesController* notes = mHost.notes())
            notes->stepRound(key == QLatin1Char('n') ? 1 : -1);
        return;
    }
    // Characters without a table entry are ignored.
    if (const std::optional<Command> command = commandOf(key))
        run(*command);
}

void KeyCommands::run(Command command) {
    switch (command) {
    case Command::BlackWhite:
        return toggle(CommandBox::BlackWhite);
    case Command::Designators:
        return toggle(CommandBox::Desig);
    case Command::Vias:
        return toggle(CommandBox::Vias);
    case Command::Wires:
        // While the Wires box is disabled the key changes nothing.
        if (mHost.boxEnabled(CommandBox::Wires))
            toggle(CommandBox::Wires);
        return;
    case Command::PinsAndPads:
        return pinsAndPads();
    case Command::LookThrough:
        return toggle(CommandBox::ShowMarked);
    case Command::NextLayer:
        return mHost.stepLayer(1);
    case Command::PreviousLayer:
        return mHost.stepLayer(-1);
    case Command::ZoomOut:
        return mHost.ZoomOutClick();
    case Command::ZoomIn:
        // The zoom-in mode is set first, then a press with no button is replayed at the window's
        // last pointer position, so the window's own mouse handler zooms there.
        mHost.setZoomInMode(true);
        return mWindow.Pcb1MouseDown(mWindow.LastMouseX, mWindow.LastMouseY, Qt::NoButton,
                                     Qt::NoModifier);
    case Command::TopOrBottomLayer:
        return mHost.runCommand(HostCommand::TopOrBottomLayer);
    case Command::Snapshot:
        return snapshot();
    case Command::InfoCycle:
        return cycleInfo(mWindow, mHost);
    }
}

// Flips a box from its tick as the host reports it now.
void KeyCommands::toggle(CommandBox box) {
    mHost.setBoxTicked(box, !mHost.boxTicked(box));
}

// Cycles three states: from pins alone it adds pads; from pins and pads the toggle unticks pins;
// from nothing it ticks pins.
void KeyCommands::pinsAndPads() {
    if (mHost.boxTicked(CommandBox::Pins) && !mHost.boxTicked(CommandBox::Pads))
        mHost.setBoxTicked(CommandBox::Pads, true);
    else
        toggle(CommandBox::Pins); // unticking "Pins" unticks "Pads" too
}

// The order matters: maximise, black-and-white without pins, vias or wires, then 300 %, first pins
// marked and only then the copy, so the copied view carries all these settings.
void KeyCommands::snapshot() {
    mHost.runCommand(HostCommand::MaximiseMainWindow);
    if (QWidget* frame = mWindow.parentWidget())
        frame->showMaximized();
    mHost.setBoxTicked(CommandBox::BlackWhite, true);
    mHost.setBoxTicked(CommandBox::Pins, false);
    mHost.setBoxTicked(CommandBox::Vias, false);
    mHost.setBoxTicked(CommandBox::Wires, false);
    mHost.runCommand(HostCommand::ZoomTo300);
    mHost.runCommand(HostCommand::MarkFirstPins);
    mHost.runCommand(HostCommand::CopyView);
}

void KeyCommands::FormKeyDown(int key) {
    // Auto-repeated key-down events find TempNoFlip set and change nothing more.
    if (key != Qt::Key_Control || mWindow.TempNoFlip || !mHost.leftCtrlDown())
        return;
    // TempNoFlip is set only when the board's NoFlip is 0; the flip runs either way, and the check
    // box is held only when TempNoFlip was set here.
    if (mWindow.Pcb.NoFlip == 0)
        mWindow.TempNoFlip = true;
    mWindow.flipKeepingPoint(true);
    if (mWindow.TempNoFlip)
        mHost.holdFlipCheckBox();
}

void KeyCommands::FormKeyUp(int key) {
    // Either Ctrl key coming up ends the held view; only the left one starts it.
    if (key == Qt::Key_Control)
        mWindow.CtrlKeyUp();
}

} // namespace parvix
