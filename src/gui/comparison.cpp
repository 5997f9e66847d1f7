/*
 * Holds one comparison and shows it. Comparison::start takes ownership of the older board, asks
 * the core for the diff and its rows against the host's current board, derives the marks and emits
 * changed. stop drops all of that and emits changed as well. Marks are built only in start, so
 * they describe the host's board as it stood at that moment. ChangesPanel rebuilds its list from
 * rows() on every changed signal, and a click hands the row back through the comparison's showRow
 * callback.
 */
#include "comparison.h"

#include "boardhost.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace parvix {

namespace {

/// The extent of every part's pins, by CompList position; empty for a part without pins.
std::vector<QRectF> partBoxes(const Board& board) {
    // A negative part count is treated as zero. A pin whose PartIndex falls outside 0..parts-1
    // adds to no box.
    const auto parts = static_cast<std::size_t>(std::max<Index>(board.CompList.size(), 0));
    std::vector<QRectF> boxes(parts);
    std::vector<bool> seen(parts, false);
    for (const TPinPoint& p : board.PinStore) {
        if (p.PartIndex < 0 || static_cast<std::size_t>(p.PartIndex) >= parts)
            continue;
        const auto i = static_cast<std::size_t>(p.PartIndex);
        QRectF& box = boxes[i];
        // A part's first pin sets a zero-size box at its position, and later pins widen it. For
        // pins at (10,5) and (30,2) the box is left 10, right 30, top 2, bottom 5. Pins that all
        // sit at one point leave the box null.
        if (!seen[i]) {
            box = QRectF(p.X, p.Y, 0.0, 0.0);
            seen[i] = true;
            continue;
        }
        box.setLeft(std::min<qreal>(box.left(), p.X));
        box.setRight(std::max<qreal>(box.right(), p.X));
        box.setTop(std::min<qreal>(box.top(), p.Y));
        box.setBottom(std::max<qreal>(box.bottom(), p.Y));
    }
    return boxes;
}

// A negative or out-of-range index gives null, so the caller can skip a diff entry with no pin on
// that side.
const TPinPoint* pinAt(const Board& board, Index i) {
    return i >= 0 && static_cast<std::size_t>(i) < board.PinStore.size()
               ? &board.PinStore[static_cast<std::size_t>(i)]
               : nullptr;
}

} // namespace

Comparison::Comparison(BoardHost& host, QObject* parent) : QObject(parent), mHost(host) {}

Comparison::~Comparison() = default;

void Comparison::start(std::unique_ptr<Board> older, const QString& olderPath) {
    mOlder = std::move(older);
    mOlderPath = olderPath;
    // The older board goes first and the host's board second, so Old indices in the diff refer to
    // mOlder and New indices to the host's board.
    mDiff = compareBoards(*mOlder, mHost.board());
    mRows = diffRows(*mOlder, mHost.board(), mDiff);
    // Marks are ready before changed is emitted, because its listeners repaint the windows from
    // them.
    makeMarks();
    emit changed();
}

void Comparison::stop() {
    // Stopping while nothing is compared emits nothing.
    if (!mOlder)
        return;
    mOlder.reset();
    mOlderPath.clear();
    mDiff = BoardDiff();
    mRows.clear();
    mMarks.clear();
    emit changed();
}

void Comparison::makeMarks() {
    mMarks.clear();
    const Board& ob = *mOlder;
    const Board& nb = mHost.board();
    const std::vector<QRectF> oldBoxes = partBoxes(ob);
    const std::vector<QRectF> newBoxes = partBoxes(nb);
    const auto boxOf = [](const std::vector<QRectF>& boxes, Index part) {
        return part >= 0 && static_cast<std::size_t>(part) < boxes.size()
                   ? boxes[static_cast<std::size_t>(part)]
                   : QRectF();
    };
    for (const PartDiff& p : mDiff.Parts) {
        CompareMark m;
        // A removed part exists only in the older board, so its place, box and side come from
        // there. Every other part is marked where it sits in the open board.
        if (p.Changes & PartChange::Removed) {
            const TComPoint& c = ob.CompList[p.Old];
            m.kind = CompareMark::Kind::Removed;
            m.at = {c.X, c.Y};
            m.box = boxOf(oldBoxes, p.Old);
            m.firstLayer = m.lastLayer = c.Side;
            mMarks.push_back(m);
            continue;
        }
        const TComPoint& c = nb.CompList[p.New];
        m.at = {c.X, c.Y};
        m.box = boxOf(newBoxes, p.New);
        m.firstLayer = m.lastLayer = c.Side;
        // Each part gets a single mark: Added wins over Moved, and Moved wins over every other
        // change.
        if (p.Changes & PartChange::Added) {
            m.kind = CompareMark::Kind::Added;
        } else if (p.Changes & PartChange::Moved) {
            const TComPoint& a = ob.CompList[p.Old];
            m.kind = CompareMark::Kind::Moved;
            m.from = {a.X, a.Y};
        } else {
            m.kind = CompareMark::Kind::Changed;
        }
        mMarks.push_back(m);
    }
    for (const PinDiff& p : mDiff.Pins) {
        // A removed pin is looked up in the older board; an added or re-netted one is looked up in
        // the open board. A pin the lookup cannot find gets no mark.
        const bool removed = p.Kind == PinChangeKind::Removed;
        const TPinPoint* pin = removed ? pinAt(ob, p.Old) : pinAt(nb, p.New);
        if (!pin)
            continue;
        CompareMark m;
        m.kind = p.Kind == PinChangeKind::NetChanged ? CompareMark::Kind::Pin
                 : removed                           ? CompareMark::Kind::PinRemoved
                                                     : CompareMark::Kind::PinAdded;
        m.at = {pin->X, pin->Y};
        // Pins keep their own layer span, so a pin across several layers is ringed in each of
        // those layers' windows.
        m.firstLayer = pin->FirstLayer;
        m.lastLayer = pin->LastLayer;
        mMarks.push_back(m);
    }
}

// --- the dock window ---

ChangesPanel::ChangesPanel(Comparison& comparison, QWidget* parent)
    : QDockWidget(QStringLiteral("Changes"), parent), mComparison(comparison) {
    setObjectName(QStringLiteral("ChangesPanel"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    summary = new QLabel(body);
    summary->setWordWrap(true);
    layout->addWidget(summary);
    list = new QTreeWidget(body);
    list->setHeaderLabels({"Category", "Kind", "Item", "Layer", "Old", "New"});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list);
    setWidget(body);

    connect(&mComparison, &Comparison::changed, this, [this] { refill(); });
    connect(list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Each item carries its row index as user data in column 0. An index past the rows, or an
        // unset showRow, makes the click do nothing.
        const auto i = static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
        const std::vector<DiffRow>& rows = mComparison.rows();
        if (i < rows.size() && mComparison.showRow)
            mComparison.showRow(rows[i]);
    });
    // Filled once at construction, so the panel shows the no-comparison text before any start.
    refill();
}

void ChangesPanel::refill() {
    // Cleared on every refill, so an ended comparison leaves no rows behind.
    list->clear();
    const std::vector<DiffRow>& rows = mComparison.rows();
    if (!mComparison.active()) {
        summary->setText(QStringLiteral("No comparison. File › Compare with... compares the open "
                                        "layout with an older revision."));
        return;
    }
    summary->setText(
        rows.empty()
            ? QStringLiteral("The layouts are the same (older: %1).").arg(mComparison.olderPath())
            : QStringLiteral("%1 changes since %2").arg(rows.size()).arg(mComparison.olderPath()));
    // Items are collected first and added in a single call.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DiffRow& r = rows[i];
        auto* item = new QTreeWidgetItem({r.Category, r.Kind, r.Item, r.Layer, r.Old, r.New});
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        items << item;
    }
    list->addTopLevelItems(items);
}

} // namespace parvix
