#pragma once

/// @brief The search box of the command bar: every designator, pin, net, value, part number and
/// type of the loaded board in one field, answered as one types, in a result list that opens over
/// the board windows just above the field. Showing a result runs the command that already shows
/// such a thing: a part or pin is found as "Find Pin/Part" finds it (and the active board window
/// scrolls it into view), a net is drawn as "Draw Net" draws it, a value, part number or type has
/// its parts marked in the parts list as "mark in BOM + draw BOM" marks one. The search itself
/// draws nothing.
///
/// The index (core/query/search.h) is built once a load is complete, on a thread of its own; the
/// board does not change while it exists, and a new load or a close drops it (waiting for a build
/// still reading the board). A query typed before the index is ready is answered when it is.

#include "boardhost.h"

#include "core/query/search.h"

#include <QObject>
#include <QString>

#include <future>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace parvix {

class CommandPanel;
class FindNet;

class SearchPanel : public QObject {
    Q_OBJECT
public:
    /// The most results the list shows; the count line tells how many there are in all.
    static constexpr std::size_t kShown = 200;

    /// Works the command bar's search field; the result list opens inside `frame` (the main
    /// window), over whatever lies above the field.
    SearchPanel(BoardHost& host, CommandPanel& bar, FindNet& findNet, QWidget& frame);
    ~SearchPanel() override;

    /// A load is complete: the index of `host`'s board is built on a thread of its own.
    void boardLoaded();
    /// The board is about to change or go: the index is dropped (after a build still running
    /// ends) and the result list closes. The field keeps its text.
    void boardChanging();
    /// The main window is going: the index is dropped and the panel stops watching the field
    /// and the window, whose widgets are destroyed next (their last events must not reach it).
    void detach();
    /// Whether the index of the loaded board is there to search.
    bool indexReady() const { return mIndex != nullptr; }

    /// Ctrl+F and Edit › "Search...": the field takes the focus with its text selected, and the
    /// results of that text show again.
    void focusField();
    /// F3 (+1) and Shift+F3 (-1): the next (previous) result shown, wrapping round the listed
    /// ones; the first (last) when none was shown since the query changed.
    void step(int delta);
    /// Shows the result in the list's row `row`, or puts a suggestion into the field.
    void activateRow(int row);

    QLineEdit* field() const;
    QFrame* popup() const { return mPopup; }
    QLabel* countLabel() const { return mCount; }
    QTreeWidget* list() const { return mList; }
    /// What the current text found (empty while the index is not ready).
    const SearchAnswer& answer() const { return mAnswer; }
    /// The listed result last shown on the board, -1 for none since the query changed.
    int shownRow() const { return mShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void indexBuilt(unsigned generation);
    /// Searches the field's text and fills the list; opens it when `open`.
    void runQuery(bool open);
    void fillList();
    QString detailOf(const SearchHit& hit) const;
    void openPopup();
    void closePopup();
    void placePopup();
    void moveCurrent(int delta);
    void showHit(const SearchHit& hit);
    /// The active board window scrolled to show a board point.
    void scrollActiveTo(PointF point);
    /// Where a part is on the board: the middle of its pins, or its placement without pins.
    PointF partPlace(Index part) const;

    BoardHost& mHost;
    CommandPanel& mBar;
    FindNet& mFindNet;
    QWidget& mFrame;
    QFrame* mPopup = nullptr;
    QLabel* mCount = nullptr;
    QTreeWidget* mList = nullptr;

    std::shared_ptr<const SearchIndex> mIndex;
    std::future<std::shared_ptr<const SearchIndex>> mBuild;
    /// Counts the builds, so that the news of one that was dropped is ignored.
    unsigned mGeneration = 0;
    /// Text was typed while the index was not ready: the list opens when it is.
    bool mWaiting = false;
    SearchAnswer mAnswer;
    int mShown = -1;
};

} // namespace parvix
