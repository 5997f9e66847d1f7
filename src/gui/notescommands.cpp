/*
 * Builds the notes controller and the "Notes" dock in the constructor and wires them up. The
 * finder resolves pin names through the controller, and the controller shows a note's item through
 * the finder. Each change to the notes repaints every board window. Messages go to the user
 * interface. The object is parented to the main window and keeps only the two pointers.
 */
#include "notescommands.h"

#include "boardfinder.h"
#include "boardhost.h"
#include "guiinteraction.h"
#include "mdichild.h"
#include "notespanel.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace parvix {

NotesCommands::NotesCommands(BoardHost& host, GuiInteraction& ui, BoardFinder& finder,
                             QMainWindow& window, QMenu& viewMenu)
    : QObject(&window) {
    mNotes = new NotesController(host, &window);
    // A find by pin name goes through the controller's case-folded index, so it meets the pin a
    // note names.
    finder.pinNamed = [this](const QString& name) { return mNotes->pinNamed(name); };
    // Routes a note's target kind to the finder's matching show call: a net is drawn, a pin or
    // part shown.
    mNotes->showItem = [&finder](NoteTarget target, const QString& name) {
        switch (target) {
        case NoteTarget::Net:
            finder.drawNet(name);
            break;
        case NoteTarget::Pin:
            finder.showPin(name);
            break;
        case NoteTarget::Part:
            finder.showPart(name);
            break;
        }
    };
    connect(mNotes, &NotesController::changed, this, [&host] {
        // The marks are drawn above the pictures: a repaint, not a redraw.
        for (TMDIChild* w : host.boardWindows())
            w->Pcb1->update();
    });
    connect(mNotes, &NotesController::messageShown, this,
            [&ui](const QString& message) { ui.information(message); });
    mPanel = new NotesPanel(*mNotes, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, mPanel);
    // The dock starts hidden; its toggle action, renamed "Notes", becomes the View menu entry that
    // shows and hides it.
    mPanel->hide();
    QAction* show = mPanel->toggleViewAction();
    show->setText(QStringLiteral("Notes"));
    show->setStatusTip(QStringLiteral("notes and measured values of the layout"));
    viewMenu.addAction(show);
}

} // namespace parvix
