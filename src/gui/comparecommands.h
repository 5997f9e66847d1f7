#pragma once

/// @brief File › "Compare with..." and "Compare off" in the viewer: the older revision asked for
/// and loaded quietly (the open's questions, but no window of the main window changes), the
/// comparison started with it, its "Changes" dock window and its entry in the "&View" menu, and
/// a change shown on the board when the list's row is clicked.

#include <QObject>
#include <QString>

class QMainWindow;
class QMenu;

namespace parvix {

class BoardFinder;
class BoardHost;
class ChangesPanel;
class Comparison;
class GuiInteraction;
class MainActions;
struct DiffRow;
struct LoadContext;

class CompareCommands : public QObject {
    Q_OBJECT
public:
    /// The "Changes" dock goes to `window`, its entry to `viewMenu`. The older revision is loaded
    /// with a copy of `loadContext` as it stands then, so the open layout's choices stay its own.
    CompareCommands(BoardHost& host, GuiInteraction& ui, MainActions& actions, BoardFinder& finder,
                    const LoadContext& loadContext, QMainWindow& window, QMenu& viewMenu);

    Comparison& comparison() { return *mComparison; }
    ChangesPanel& panel() { return *mPanel; }

    /// "Compare with...": asks for the older revision, then compares with it.
    void compareWithClick();
    /// The open layout (the newer revision) compared with the layout at `path` (a file of a
    /// layout, its folder or an archive), loaded as "&Open" loads one but into a board of its
    /// own, opening no window. A load that fails says so naming the file and changes nothing.
    void compareWith(const QString& path);
    /// "Compare off": the comparison's marks and list go.
    void compareOff();

private:
    /// A change shown as the viewer finds it: a part or pin as "Find Pin/Part" finds it, a net
    /// drawn; the view scrolled to its place.
    void showChange(const DiffRow& row);

    BoardHost& mHost;
    GuiInteraction& mUi;
    MainActions& mActions;
    BoardFinder& mFinder;
    const LoadContext& mLoadContext;
    Comparison* mComparison = nullptr;
    ChangesPanel* mPanel = nullptr;
};

} // namespace parvix
