#pragma once

/// @brief The keys of one board window. A typed character picks its command from one table:
/// display toggles ("b", "d", "v", "w", "p", "y"), layers ("+", "-", "l"), zoom ("*", "/"), the
/// information panel's cycle ("i") and the snapshot ("s"); "*", "/", "+" and "-" act alike from the
/// number block and the main keyboard, letters in either case. Holding the left Ctrl key (not the
/// right one) shows the bottom layer unmirrored until the key comes up.

#include "boardhost.h"

#include <optional>

namespace parvix {

class TMDIChild;

class KeyCommands final : public KeyHandler {
public:
    /// What a character does.
    enum class Command {
        BlackWhite,       ///< toggles "Black&&White"
        Designators,      ///< toggles "Desig"
        Vias,             ///< toggles "Vias"
        Wires,            ///< toggles "Wires" while it is enabled
        PinsAndPads,      ///< pins, pins and pads, nothing, pins, ...
        LookThrough,      ///< toggles "Show marked thru layers"
        NextLayer,        ///< the layer selector up by one, within its range
        PreviousLayer,    ///< down by one
        ZoomOut,          ///< the zoom-out command
        ZoomIn,           ///< zooms in one step at the last pointer position
        TopOrBottomLayer, ///< layer 1 from any other layer, else the last layer
        Snapshot,         ///< a black-and-white picture at 300 % with the first pins marked, copied
        InfoCycle,        ///< information panel: off, attached, non-attached, off
    };

    KeyCommands(TMDIChild& window, BoardHost& host);

    /// The command of a typed character, if it has one.
    static std::optional<Command> commandOf(QChar key);

    void FormKeyPress(QChar key) override;
    /// The left Ctrl key down: the bottom layer unmirrored while it is held, "Don't flip last
    /// layer" ticked and disabled meanwhile; nothing when the user had ticked that box already.
    void FormKeyDown(int key) override;
    /// The Ctrl key up: the unmirrored view it held ends.
    void FormKeyUp(int key) override;

private:
    void run(Command command);
    void toggle(CommandBox box);
    void pinsAndPads();
    void snapshot();

    TMDIChild& mWindow;
    BoardHost& mHost;
};

} // namespace parvix
