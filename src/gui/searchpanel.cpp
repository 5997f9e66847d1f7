/*
 * Drives the command bar's search field against an index of the loaded board that is built on a
 * worker thread. boardLoaded starts a build, and its result comes back through a queued call to
 * indexBuilt, which ignores a build that mGeneration shows was dropped. Each edit runs runQuery,
 * which fills a tree list in a popup framed over the main window beside the field. Activating a
 * row hands the hit to the existing find, net-drawing or BOM-marking commands. boardChanging must
 * run before the board changes or goes, because it waits for a build that still reads the board;
 * mWaiting remembers a query typed before the index was ready.
 */
#include "searchpanel.h"

#include "commandpanel.h"
#include "compinfopanel.h"
#include "findnet.h"
#include "mdichild.h"

#include "core/model/text.h"
#include "core/render/viewgeometry.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace parvix {

namespace {

/// Rows the list shows without scrolling.
constexpr int kVisibleRows = 12;
/// A found pin or part this close to the edge of the view counts as out of view: its mark
/// would be cut.
constexpr int kViewMargin = 12;

// Text for the first column; a kind outside these cases gets an empty string.
QString kindText(SearchKind kind) {
    switch (kind) {
    case SearchKind::Part:
        return QStringLiteral("part");
    case SearchKind::Pin:
        return QStringLiteral("pin");
    case SearchKind::Net:
        return QStringLiteral("net");
    case SearchKind::Value:
        return QStringLiteral("value");
    case SearchKind::PartNumber:
        return QStringLiteral("part number");
    case SearchKind::Type:
        return QStringLiteral("type");
    }
    return {};
}

/// Counts with a thousands separator: "1,234".
QString number(std::size_t n) {
    // The locale is fixed, so the separator is a comma whatever the system locale is: 1234 gives
    // "1,234".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qulonglong>(n));
}

// For example counted(1, "pin", "pins") gives "1 pin" and counted(0, ...) gives "0 pins".
QString counted(std::size_t n, const QString& one, const QString& many) {
    return number(n) + u' ' + (n == 1 ? one : many);
}

/// The drop-down text that stands for exactly `name`: the find and the net drawing take a text
/// with a "=" as the part after it.
QString dropDownText(std::string_view name) {
    // A name holding "=" gets one more in front, so the whole name is the part after it: "A=B"
    // becomes "=A=B", while "R5" stays "R5".
    const QString text = toQString(name);
    return name.find('=') == std::string_view::npos ? text : QStringLiteral("=") + text;
}

} // namespace

SearchPanel::SearchPanel(BoardHost& host, CommandPanel& bar, FindNet& findNet, QWidget& frame)
    : QObject(&bar), mHost(host), mBar(bar), mFindNet(findNet), mFrame(frame) {
    // The popup is a child of the frame rather than of the field, so it can lie over the board
    // windows; it stays hidden until a query opens it.
    mPopup = new QFrame(&frame);
    mPopup->setObjectName(QStringLiteral("SearchResults"));
    mPopup->setFrameShape(QFrame::StyledPanel);
    mPopup->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(mPopup);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);
    mCount = new QLabel(mPopup);
    column->addWidget(mCount);
    mList = new QTreeWidget(mPopup);
    mList->setColumnCount(3);
    mList->setHeaderHidden(true);
    mList->setRootIsDecorated(false);
    mList->setUniformRowHeights(true);
    mList->setAllColumnsShowFocus(true);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The keys stay in the field, which moves through the list itself.
    mList->setFocusPolicy(Qt::NoFocus);
    column->addWidget(mList);
    mPopup->hide();

    QLineEdit* edit = field();
    // textEdited fires only for the user's edits, not for setText, so activateRow runs its own
    // query after it puts a suggestion in.
    connect(edit, &QLineEdit::textEdited, this, [this] { runQuery(true); });
    connect(mList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { activateRow(mList->indexOfTopLevelItem(item)); });
    // The field's filter handles keys, clicks and focus; the frame's filter moves the popup when
    // the window is resized.
    edit->installEventFilter(this);
    mFrame.installEventFilter(this);
}

SearchPanel::~SearchPanel() {
    // Waits for a build still running, so no worker is reading the board after the panel is gone.
    boardChanging();
}

void SearchPanel::detach() {
    // The index is dropped first; then the filters and connections go, so the widgets destroyed
    // next send nothing to the panel.
    boardChanging();
    field()->removeEventFilter(this);
    mFrame.removeEventFilter(this);
    field()->disconnect(this);
    mList->disconnect(this);
}

QLineEdit* SearchPanel::field() const {
    return mBar.SearchEdit;
}

// --- the index ---

void SearchPanel::boardLoaded() {
    boardChanging();
    // The generation is captured by value to tag this build. The board is captured by reference
    // and must not change until the build ends, which boardChanging makes sure of by waiting.
    const unsigned generation = mGeneration;
    const auto build = [this, generation, &board = mHost.board()] {
        // Told on the window's own thread, also of a build that failed; the panel waits for
        // this build before it goes.
        const auto told = qScopeGuard([this, generation] {
            QMetaObject::invokeMethod(
                this, [this, generation] { indexBuilt(generation); }, Qt::QueuedConnection);
        });
        return std::make_shared<const SearchIndex>(board);
    };
    try {
        // A launch::async that cannot get a thread throws std::system_error; the index is then
        // built here on the calling thread, and the field's text is searched without opening the
        // list.
        mBuild = std::async(std::launch::async, build);
    } catch (const std::system_error&) {
        mBuild = {};
        mIndex = std::make_shared<const SearchIndex>(mHost.board()); // no thread to be had
        runQuery(false);
    }
}

void SearchPanel::boardChanging() {
    // The count rises before the wait, so the queued indexBuilt of the build being dropped finds a
    // different generation and returns.
    ++mGeneration;
    if (mBuild.valid()) {
        try {
            // get() waits for the build and uses up the future, leaving it invalid; a build that
            // failed is simply discarded.
            mBuild.get();
        } catch (const std::exception&) {
            // Dropped anyway.
        }
    }
    mIndex.reset();
    mAnswer = {};
    mShown = -1;
    mWaiting = false;
    mList->clear();
    closePopup();
}

void SearchPanel::indexBuilt(unsigned generation) {
    // A stale generation is ignored, and so is a future that was already used up.
    if (generation != mGeneration || !mBuild.valid())
        return;
    try {
        // get() rethrows an exception from the build; the count line then says so, and mIndex
        // stays empty.
        mIndex = mBuild.get();
    } catch (const std::exception&) {
        mIndex.reset();
        mCount->setText(QStringLiteral("the board could not be indexed"));
        return;
    }
    // A query typed meanwhile opens its list now; otherwise the text still in the field is
    // searched quietly, for F3.
    runQuery(mWaiting);
}

// --- querying ---

void SearchPanel::runQuery(bool open) {
    const QString text = field()->text();
    // Every query forgets the row shown last, so F3 starts again from the first result.
    mShown = -1;
    mAnswer = {};
    if (text.trimmed().isEmpty()) {
        mWaiting = false;
        mList->clear();
        closePopup();
        return;
    }
    if (!mIndex) {
        // Once a query asked to open the list, a later quiet one (open false) does not clear the
        // request.
        mWaiting = mWaiting || open;
        mList->clear();
        // While a build is pending the line says so; with none left (none started, or one that
        // failed) there is nothing to search.
        mCount->setText(mBuild.valid() ? QStringLiteral("indexing the board...")
                                       : QStringLiteral("no board to search"));
        if (open)
            openPopup();
        return;
    }
    mWaiting = false;
    // A character no name holds finds nothing.
    if (const std::optional<std::string> query = queryBytes(text))
        mAnswer = mIndex->search(*query, kShown);
    fillList();
    if (open)
        openPopup();
    else
        placePopup();
}

void SearchPanel::fillList() {
    mList->clear();
    QList<QTreeWidgetItem*> items;
    if (!mAnswer.Hits.empty()) {
        const std::size_t shown = mAnswer.Hits.size();
        // Counts are shown as, for example, "200 of 1,234" when the hits were cut at kShown;
        // otherwise as "1 result" or "5 results".
        mCount->setText(
            shown < mAnswer.Count
                ? QStringLiteral("%1 of %2").arg(number(shown), number(mAnswer.Count))
                : counted(mAnswer.Count, QStringLiteral("result"), QStringLiteral("results")));
        items.reserve(static_cast<qsizetype>(shown));
        for (const SearchHit& hit : mAnswer.Hits)
            items << new QTreeWidgetItem(
                QStringList{kindText(hit.Kind), toQString(mIndex->name(hit)), detailOf(hit)});
    } else if (!mAnswer.Suggestions.empty()) {
        mCount->setText(QStringLiteral("nothing found - did you mean:"));
        for (const std::string& suggestion : mAnswer.Suggestions)
            items << new QTreeWidgetItem(QStringList{QString(), toQString(suggestion), QString()});
    } else {
        mCount->setText(QStringLiteral("nothing found"));
    }
    mList->addTopLevelItems(items);
    // The first row is made current, so Enter works without an arrow key first.
    if (!items.isEmpty())
        mList->setCurrentItem(items.front());
}

QString SearchPanel::detailOf(const SearchHit& hit) const {
    const Board& board = mHost.board();
    switch (hit.Kind) {
    case SearchKind::Part: {
        const TComPoint& part = board.CompList[hit.Item];
        // No value is shown when the board hides values.
        return board.ValuesHidden || part.Value.empty()
                   ? QString()
                   : QStringLiteral("value ") + toQString(part.Value);
    }
    case SearchKind::Pin: {
        // Gives "part " plus the designator, or "no part", followed by ", net " and the net name
        // when the pin has a net.
        const TPinPoint& pin = board.PinStore[static_cast<std::size_t>(hit.Item)];
        const QString part =
            pin.PartIndex == kNone
                ? QStringLiteral("no part")
                : QStringLiteral("part ") + toQString(board.CompList.name(pin.PartIndex));
        const QString net =
            pin.Net == kNone ? QString()
                             : QStringLiteral(", net ") +
                                   toQString(board.NetList[static_cast<std::size_t>(pin.Net)].Name);
        return part + net;
    }
    case SearchKind::Net: {
        // The pins are counted by walking the range that pinsOf gives.
        std::size_t pins = 0;
        for ([[maybe_unused]] const TPinPoint& pin :
             board.pinsOf(board.NetList[static_cast<std::size_t>(hit.Item)]))
            ++pins;
        return counted(pins, QStringLiteral("pin"), QStringLiteral("pins"));
    }
    case SearchKind::Value:
    case SearchKind::PartNumber:
    case SearchKind::Type:
        // For a value, part number or type, the detail is how many parts share it.
        return counted(mIndex->partsOf(hit).size(), QStringLiteral("part"),
                       QStringLiteral("parts"));
    }
    return {};
}

// --- the list ---

void SearchPanel::openPopup() {
    // A disabled field still sees presses through this filter; it opens nothing.
    if (!field()->isEnabled() || !field()->isVisible())
        return;
    placePopup();
    mPopup->show();
    mPopup->raise();
}

void SearchPanel::closePopup() {
    mPopup->hide();
}

void SearchPanel::placePopup() {
    const QLineEdit* edit = field();
    const QPoint at = edit->mapTo(&mFrame, QPoint(0, 0));
    // The row count is clamped to between 1 and kVisibleRows, so an empty list still keeps the
    // height of one row.
    const int rows = std::clamp(mList->topLevelItemCount(), 1, kVisibleRows);
    const int rowHeight = std::max(mList->fontMetrics().height() + 4,
                                   mList->topLevelItemCount() > 0 ? mList->sizeHintForRow(0) : 0);
    // For example, a label 18 high with 3 rows of 20 gives 18 + 60 + 16 = 94 pixels.
    const int height = mCount->sizeHint().height() + rows * rowHeight + 16;
    // The width is at least 460, but never wider than the frame.
    const int width = std::min(std::max(edit->width(), 460), mFrame.width());
    // Above the field, over the board windows; below it when there is no room above.
    int y = at.y() - height;
    if (y < 0)
        y = at.y() + edit->height();
    // Right-aligned with the field and kept inside the frame: a field at x 800 that is 200 wide,
    // with a 460-wide popup in a 1200-wide frame, gives x 540.
    const int x =
        std::clamp(at.x() + edit->width() - width, 0, std::max(0, mFrame.width() - width));
    mPopup->setGeometry(x, y, width, height);
    // Rows where they show at once, not at the next turn of the event loop: a double-click
    // right after typing finds them there.
    mPopup->layout()->activate();
}

void SearchPanel::moveCurrent(int delta) {
    const int n = mList->topLevelItemCount();
    if (n == 0)
        return;
    // With no current row, indexOfTopLevelItem gives -1, so Down selects row 0. Unlike step, the
    // result is clamped at the ends and does not wrap.
    const int row = std::clamp(mList->indexOfTopLevelItem(mList->currentItem()) + delta, 0, n - 1);
    mList->setCurrentItem(mList->topLevelItem(row));
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &mFrame) {
        // The frame's events are only watched, never consumed.
        if (event->type() == QEvent::Resize && mPopup->isVisible())
            placePopup();
        return QObject::eventFilter(watched, event);
    }
    if (watched != field())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool open = mPopup->isVisible();
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            // When the list is closed, an arrow key opens the results rather than moving; the key
            // is consumed even when the field is empty.
            if (!open) {
                if (!field()->text().trimmed().isEmpty())
                    runQuery(true);
                return true;
            }
            // A page step moves 11 rows, one fewer than the rows visible.
            const int page = kVisibleRows - 1;
            const int k = key->key();
            moveCurrent(k == Qt::Key_Down       ? 1
                        : k == Qt::Key_Up       ? -1
                        : k == Qt::Key_PageDown ? page
                                                : -page);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // With no current row the first row is taken. Enter is always consumed, so the field
            // itself never sees it.
            if (mList->topLevelItemCount() > 0)
                activateRow(std::max(0, mList->indexOfTopLevelItem(mList->currentItem())));
            return true;
        case Qt::Key_Escape:
            // Escape is passed on when the list is closed, so others can handle it.
            if (!open)
                return false;
            closePopup();
            return true;
        default:
            return false;
        }
    }
    case QEvent::KeyRelease: {
        // Ctrl+F pressed over a board window: its Ctrl went down there (the unmirrored view the
        // left Ctrl key holds) and comes up here, where the window would not see it end.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Control && !key->isAutoRepeat())
            if (TMDIChild* w = mHost.activeBoardWindow(); w && w->TempNoFlip)
                w->CtrlKeyUp();
        return false;
    }
    case QEvent::MouseButtonPress:
        // The click reopens the results only when the list is closed. It is not consumed, so the
        // field still places its cursor.
        if (!mPopup->isVisible() && !field()->text().trimmed().isEmpty())
            runQuery(true);
        return false;
    case QEvent::FocusOut:
    // Because the list has NoFocus, a click on it does not take focus from the field, so a
    // double-click on a row does not close the list first.
    case QEvent::Hide:
        closePopup();
        return false;
    case QEvent::EnabledChange:
        // The board commands went with the last board window.
        if (!field()->isEnabled())
            closePopup();
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// --- showing a result ---

void SearchPanel::focusField() {
    QLineEdit* edit = field();
    if (!edit->isEnabled() || !edit->isVisible())
        return;
    edit->setFocus(Qt::ShortcutFocusReason);
    // The text is selected, so what is typed next replaces it.
    edit->selectAll();
    if (!edit->text().trimmed().isEmpty())
        runQuery(true);
}

void SearchPanel::step(int delta) {
    const int n = static_cast<int>(mAnswer.Hits.size());
    if (n == 0 || delta == 0)
        return;
    // Adding n corrects C++'s negative remainder: with n = 5, shown 0 and delta -1, ((-1) % 5 + 5)
    // % 5 gives 4, and shown 4 with delta +1 gives 0.
    const int row = mShown < 0 ? (delta > 0 ? 0 : n - 1) : ((mShown + delta) % n + n) % n;
    activateRow(row);
}

void SearchPanel::activateRow(int row) {
    // Without an index nothing happens, not even for a suggestion row; a row of -1 is ignored.
    if (!mIndex || row < 0)
        return;
    if (!mAnswer.Hits.empty()) {
        if (row >= static_cast<int>(mAnswer.Hits.size()))
            return;
        mShown = row;
        mList->setCurrentItem(mList->topLevelItem(row));
        closePopup();
        showHit(mAnswer.Hits[static_cast<std::size_t>(row)]);
        return;
    }
    if (row < static_cast<int>(mAnswer.Suggestions.size())) {
        // setText emits no textEdited, so the query for the chosen suggestion is run here and the
        // list opened.
        field()->setText(toQString(mAnswer.Suggestions[static_cast<std::size_t>(row)]));
        field()->setFocus(Qt::OtherFocusReason);
        runQuery(true);
    }
}

void SearchPanel::showHit(const SearchHit& hit) {
    const Board& board = mHost.board();
    const std::string_view name = mIndex->name(hit);
    switch (hit.Kind) {
    case SearchKind::Part:
    case SearchKind::Pin: {
        // The existing Find command is driven by putting the name into its drop-down and clicking
        // its button.
        mBar.PinCombo->setEditText(dropDownText(name));
        mFindNet.FindButtonClick();
        if (hit.Kind == SearchKind::Part) {
            // A part scrolls to the middle of its pins, and a pin to its own place.
            scrollActiveTo(partPlace(hit.Item));
        } else {
            const TPinPoint& pin = board.PinStore[static_cast<std::size_t>(hit.Item)];
            scrollActiveTo({pin.X, pin.Y});
        }
        return;
    }
    case SearchKind::Net:
        // As the net drop-down with Enter: the net drawn once.
        mBar.NetCombo->setEditText(dropDownText(name));
        mFindNet.DrawNetButtonClick();
        return;
    case SearchKind::Value:
    case SearchKind::PartNumber:
    case SearchKind::Type: {
        const std::span<const Index> parts = mIndex->partsOf(hit);
        // The parts are handed on as a span of the index, which stays alive while mIndex holds it.
        markPartsInBom(mHost, parts, false);
        // The parts list may have come up in front; the search goes on from the main window.
        if (QWidget* main = field()->window(); main && !main->isActiveWindow())
            main->activateWindow();
        return;
    }
    }
}

void SearchPanel::scrollActiveTo(PointF point) {
    if (TMDIChild* w = mHost.activeBoardWindow())
        w->scrollIntoView(PixelMap(w->Pcb)(point), kViewMargin);
}

PointF SearchPanel::partPlace(Index part) const {
    const Board& board = mHost.board();
    // The minimums start at the largest float and the maximums at lowest(), the most negative one,
    // so the first pin sets all four.
    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = maxX;
    bool any = false;
    for (const TPinPoint& pin : board.PinStore)
        if (pin.PartIndex == part) {
            minX = std::min(minX, pin.X);
            maxX = std::max(maxX, pin.X);
            minY = std::min(minY, pin.Y);
            maxY = std::max(maxY, pin.Y);
            any = true;
        }
    if (!any)
        return {board.CompList[part].X, board.CompList[part].Y};
    // For example, pins at (0, 0) and (10, 4) give the middle (5, 2).
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

} // namespace parvix
