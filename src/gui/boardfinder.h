#pragma once

/// @brief A named item shown on the board as the viewer's own commands show it: a pin or a part
/// found as "Find Pin/Part" finds it and scrolled into view, a net drawn as "Draw Net" draws it.
/// Whatever lists items of the layout (the notes, a comparison's changes) shows them through it,
/// so that they all behave as the command bar does.

#include "core/model/board.h"
#include "core/query/namelookup.h"

#include <QString>

#include <functional>

namespace parvix {

class BoardHost;
class CommandPanel;
class FindNet;

class BoardFinder {
public:
    BoardFinder(BoardHost& host, CommandPanel& commands, FindNet& findNet);

    /// The pin of a name ("U7-12"), found as "Find Pin/Part" finds it and scrolled into view.
    void showPin(const QString& name);
    /// The part of a designator, found as "Find Pin/Part" finds it and scrolled into view.
    void showPart(const QString& name);
    /// The net drawn as "Draw Net" draws it (a name the board does not know draws nothing, as
    /// the command bar's does).
    void drawNet(const QString& name);
    /// The item of a kind shown as showPart, showPin or drawNet shows it.
    void show(NamedKind kind, const QString& name);
    /// The active board window scrolled so that board point `at` is in view.
    void scrollTo(PointF at);

    /// The pin a name finds; set by the owner of the pin-name index (kNone: no such pin).
    std::function<Index(const QString&)> pinNamed;

private:
    /// The command bar's find run on `name`; false without a board window to show it in.
    bool find(const QString& name);

    BoardHost& mHost;
    CommandPanel& mCommands;
    FindNet& mFindNet;
};

} // namespace parvix
