#pragma once

/// @brief The schematic beside the board: File › "Open schematic (PDF)..." and the schematic
/// window it opens among the board windows (one at a time; it belongs to the open layout and goes
/// with it), the schematic kept for each layout and offered again when the layout is opened, and
/// cross-probing both ways: a pin or part picked or found, or a net drawn, on the board is looked
/// up in the schematic (while "Follow board" is on), and a word chosen in the schematic is found
/// on the board as "Find Pin/Part" finds it or drawn as "Draw Net" draws it.

#include "core/model/board.h"
#include "core/query/namelookup.h"

#include <QObject>
#include <QPointer>
#include <QString>


class QAction;
class QMdiArea;
class QMdiSubWindow;

namespace parvix {

class BoardFinder;
class BoardHost;
class FindNet;
class GuiInteraction;
class MainActions;
class SchematicWindow;
class ViewerSettings;
struct FindResult;

class SchematicLink : public QObject {
    Q_OBJECT
public:
    /// Follows the finds and drawn nets of `findNet`; shows the board's items through `finder`;
    /// opens its window in `area`, puts its commands into the menus of `actions` (after "Compare
    /// off" and the search's steps), asks through `ui` and keeps its choices in `settings`.
    SchematicLink(BoardHost& host, QMdiArea& area, FindNet& findNet, BoardFinder& finder,
                  MainActions& actions, GuiInteraction& ui, ViewerSettings& settings,
                  QObject* parent = nullptr);
    ~SchematicLink() override;

    /// "Open schematic (PDF)...", enabled while a layout is open.
    QAction* openAction = nullptr;
    /// F4 and Shift+F4: the next (previous) hit of the schematic window's search.
    QAction* nextHitAction = nullptr;
    QAction* previousHitAction = nullptr;

    /// The open dialog, then open().
    void openCommand();
    /// Opens the PDF at `path` in the schematic window (asking before one already open is
    /// replaced, and for a password when it needs one) and keeps it as the open layout's
    /// schematic. A file that does not open says why, naming it. True when it is shown.
    bool open(const QString& path);
    /// The schematic window, null while none is open.
    SchematicWindow* window() const;
    /// Closes the schematic window.
    void close();

    /// The layout at `layoutPath` was opened: its kept schematic is offered again (a question;
    /// one that is gone is forgotten, and the status bar says so).
    void layoutOpened(const QString& layoutPath);
    /// The layout was closed (or is being replaced): the schematic goes with it.
    void layoutClosed();
    /// Board windows exist or not: "Open schematic (PDF)..." follows.
    void setLayoutOpen(bool open);

    /// A pin (PinStore position) selected on the board.
    void pinPicked(Index pin);
    /// A word of the schematic shown on the board; one naming nothing is said in the status bar.
    void showWord(const QString& word);

private:
    void followFind(const FindResult& result);
    void followNet(Index net);
    /// Looks up a part's designator (and a pin's name) in the schematic.
    void follow(const QString& designator, const QString& pinName);
    SchematicWindow* createWindow();

    BoardHost& mHost;
    QMdiArea& mArea;
    GuiInteraction& mUi;
    ViewerSettings& mSettings;
    QPointer<QMdiSubWindow> mSub;
    QPointer<SchematicWindow> mWindow;
    /// The layout the schematic is kept for (its absolute path).
    QString mLayout;
    /// Set while a word of the schematic is being shown on the board: that find is not followed
    /// back into the schematic.
    BoardFinder& mFinder;
    bool mShowingWord = false;
};

} // namespace parvix
