#pragma once

/// @brief The notes in the viewer put in place: the notes of the loaded layout (NotesController),
/// their "Notes" dock window and its entry in the "&View" menu, a note's item shown on the board,
/// the marks repainted when notes change, and the notes' messages shown.

#include <QObject>

class QMainWindow;
class QMenu;

namespace parvix {

class BoardFinder;
class BoardHost;
class GuiInteraction;
class NotesController;
class NotesPanel;

class NotesCommands : public QObject {
    Q_OBJECT
public:
    /// The dock goes to `window`, its entry to `viewMenu`. `finder` shows a note's item and takes
    /// the notes' pin names as the names a pin is found by.
    NotesCommands(BoardHost& host, GuiInteraction& ui, BoardFinder& finder, QMainWindow& window,
                  QMenu& viewMenu);

    NotesController& notes() { return *mNotes; }
    NotesPanel& panel() { return *mPanel; }

private:
    NotesController* mNotes = nullptr;
    NotesPanel* mPanel = nullptr;
};

} // namespace parvix
