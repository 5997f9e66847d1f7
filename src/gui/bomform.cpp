/*
 * Runs the parts-list window. mRows holds the rows in the list's current order, and showRows
 * rebuilds the tree's top-level items from it, so item i always shows mRows[i]; every method that
 * goes from a selected item to its row depends on this. A header click reorders mRows, rebuilds
 * the items and puts the selection back on the same rows. The select methods add rows to the
 * selection without clearing it. Selection changes refresh the status panel through
 * ListView1Change. The buttons act on the board windows that BoardHost lists.
 */
#include "bomform.h"

#include "boardhost.h"
#include "mdichild.h"
#include "texts.h"

#include "core/export/partlist.h"
#include "core/model/text.h"
#include "core/query/marking.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <string>
#include <unordered_map>

namespace parvix {

namespace {

/// Widths of the columns the window's layout sizes; the others keep the list's default.
constexpr std::pair<int, int> kColumnWidths[] = {{0, 80}, {1, 80},  {2, 40},
                                                 {4, 80}, {5, 100}, {6, 100}};

} // namespace

TForm4::TForm4(BoardHost& host) : QWidget(nullptr, Qt::Window), mHost(host) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(texts::kBomCaption);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(2, 2, 2, 2);
    // Builds one button, connects its click to a member handler and adds it to the row; NoFocus
    // keeps the keyboard focus on the list when a button is clicked.
    const auto button = [&](const char* name, const QString& caption, void (TForm4::*click)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, click);
        buttons->addWidget(b);
        return b;
    };
    ShowComp1 = button("ShowComp1", QStringLiteral("Show Components"), &TForm4::ShowComp1Click);
    RedrawButton = button("RedrawButton", QStringLiteral("Redraw all"), &TForm4::RedrawButtonClick);
    UnmarkAll = button("UnmarkAll", QStringLiteral("Unmark all"), &TForm4::UnmarkAllClick);
    SpeedButton1 = button("SpeedButton1", QStringLiteral("Close list"), &TForm4::SpeedButton1Click);
    SpeedButton2 =
        button("SpeedButton2", QStringLiteral("Copy all to Clipbrd"), &TForm4::SpeedButton2Click);
    buttons->addStretch();
    column->addLayout(buttons);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // ExtendedSelection allows Shift and Ctrl multi-selection, and SelectRows makes a selected
    // item stand for its whole row.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->viewport()->setCursor(Qt::PointingHandCursor);
    ListView1->setHeaderLabels(bomColumnCaptions());
    // Column 3 and any column past 6 keep the list's default width.
    for (const auto& [index, width] : kColumnWidths)
        ListView1->setColumnWidth(index, width);
    // The list sorts itself only when a column header is clicked, as the part-list export does.
    ListView1->header()->setSectionsClickable(true);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TForm4::ListView1ColumnClick);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TForm4::ListView1Change);
    column->addWidget(ListView1);

    BillStatusBar1 = new QStatusBar(this);
    BillStatusBar1->setObjectName(QStringLiteral("BillStatusBar1"));
    BillStatusBar1->setSizeGripEnabled(false);
    mStatusPanel = new QLabel(this);
    mStatusPanel->setMinimumWidth(50);
    BillStatusBar1->addWidget(mStatusPanel, 1);
    column->addWidget(BillStatusBar1);
    // Sets the status text to "no Components selected" before any row exists.
    ListView1Change();
    resize(900, 500);
}

// The rows are shown in the order given and are not sorted; the count is refreshed because the
// rebuilt list has nothing selected.
void TForm4::setRows(std::vector<BomRow> rows) {
    mRows = std::move(rows);
    showRows();
    ListView1Change();
}

void TForm4::clear() {
    mRows.clear();
    ListView1->clear();
    ListView1Change();
}

// Each row becomes one item: the caption in the first cell, then subItems. All items are added in
// a single call. Clearing first drops the old items and their selection, so any caller that wants
// the selection kept must restore it.
void TForm4::showRows() {
    ListView1->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(mRows.size()));
    for (const BomRow& row : mRows) {
        QStringList cells{row.caption};
        cells << row.subItems;
        items << new QTreeWidgetItem(cells);
    }
    ListView1->addTopLevelItems(items);
}

// The selection is read by index before the items are rebuilt. bomSortOrder must give every index
// of mRows exactly once, because each row is moved out once and sortedSelection must be as long as
// mRows for the run loop below. For example, captions R2, C1, R1 with C1 selected, sorted
// ascending, give the order 1, 2, 0: rows C1, R1, R2 with flags true, false, false.
void TForm4::ListView1ColumnClick(int column) {
    SortColumn = column;
    // The selection (the marked parts) goes with its rows.
    std::vector<bool> selected(mRows.size());
    for (std::size_t i = 0; i < mRows.size(); ++i)
        selected[i] = ListView1->topLevelItem(static_cast<int>(i))->isSelected();
    std::vector<BomRow> sorted;
    std::vector<bool> sortedSelection;
    sorted.reserve(mRows.size());
    for (std::size_t i : bomSortOrder(mRows, column)) {
        sorted.push_back(std::move(mRows[i]));
        sortedSelection.push_back(selected[i]);
    }
    mRows = std::move(sorted);
    showRows();
    // One selection of runs of rows: selecting row by row redoes the selection and the status
    // for every row, which takes seconds on a few thousand.
    QItemSelection selection;
    // Groups selected rows into runs; flags T, T, F, T give two ranges, rows 0–1 and row 3.
    for (std::size_t i = 0; i < mRows.size();) {
        if (!sortedSelection[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < mRows.size() && sortedSelection[end])
            ++end;
        const QAbstractItemModel* model = ListView1->model();
        // Only column 0 is named, and the Rows flag below widens each range to whole rows.
        selection.select(model->index(static_cast<int>(i), 0),
                         model->index(static_cast<int>(end) - 1, 0));
        i = end;
    }
    if (!selection.isEmpty())
        ListView1->selectionModel()->select(
            selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TForm4::viewBom() {
    // The list is re-sorted by the first column each time the window is shown; raise brings the
    // window to the front.
    ListView1ColumnClick(0);
    show();
    raise();
}

// Adds to the existing selection; a missing designator leaves it unchanged. setSelected fires
// itemSelectionChanged, which updates the status.
bool TForm4::selectDesignator(std::string_view designator) {
    const std::optional<std::size_t> row = rowOfDesignator(mRows, designator);
    if (!row)
        return false;
    QTreeWidgetItem* item = ListView1->topLevelItem(static_cast<int>(*row));
    item->setSelected(true);
    ListView1->scrollToItem(item);
    return true;
}

std::size_t TForm4::selectDesignators(std::span<const std::string_view> designators) {
    if (designators.size() == 1)
        return selectDesignator(designators.front()) ? 1 : 0;
    // The first row of each caption, ignoring letter case, as selectDesignator finds it: looking
    // each designator up row by row is too slow for the hundreds of parts one value can have.
    std::unordered_map<std::string, std::size_t> rowOf;
    rowOf.reserve(mRows.size());
    for (std::size_t i = 0; i < mRows.size(); ++i)
        rowOf.try_emplace(foldCase(fromQString(mRows[i].caption)), i);
    QItemSelection selection;
    const QAbstractItemModel* model = ListView1->model();
    std::optional<std::size_t> first;
    std::size_t found = 0;
    // found counts designators, not rows: "r1" and "R1" together select one row but return 2.
    // Designators with no row are skipped silently.
    for (const std::string_view designator : designators) {
        const auto row = rowOf.find(foldCase(designator));
        if (row == rowOf.end())
            continue;
        const QModelIndex index = model->index(static_cast<int>(row->second), 0);
        selection.select(index, index);
        // Tracks the smallest row index, so the list scrolls to the topmost selected row in list
        // order, not to the first designator given.
        first = first ? std::min(*first, row->second) : row->second;
        ++found;
    }
    if (!selection.isEmpty()) {
        ListView1->selectionModel()->select(selection, QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
        ListView1->scrollToItem(ListView1->topLevelItem(static_cast<int>(*first)));
    }
    return found;
}

// --- selection ---

QString TForm4::statusText() const {
    return mStatusPanel->text();
}

void TForm4::ListView1Change() {
    const auto n = ListView1->selectedItems().size();
    mStatusPanel->setText(n == 0 ? QStringLiteral("no Components selected")
                                 : QStringLiteral("%1 Component(s) selected").arg(n));
}

// --- the buttons ---

void TForm4::ShowComp1Click() {
    // Reads captions by item index; this is correct only because items and mRows share one order.
    std::vector<std::string> designators;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->isSelected())
            designators.push_back(fromQString(mRows[static_cast<std::size_t>(i)].caption));
    const std::vector<Index> parts = partsOfDesignators(mHost.board(), designators);
    // When no selected row maps to a board part, nothing is drawn.
    if (parts.empty())
        return;
    // The emphasised drawing is painted over each window's current picture and stays there until
    // that window is redrawn.
    for (TMDIChild* w : mHost.boardWindows())
        w->paintOver([&](BoardPainter& painter) {
            for (const Index part : parts)
                painter.DrawComponent(part, kStyleEmphasised);
        });
}

void TForm4::RedrawButtonClick() {
    for (TMDIChild* w : mHost.boardWindows())
        w->redraw();
}

void TForm4::UnmarkAllClick() {
    // Only the list's selection is cleared; itemSelectionChanged then resets the status text.
    ListView1->clearSelection();
}

void TForm4::SpeedButton1Click() {
    close();
}

// Uses mRows, so the text follows the list's current sort, and is stamped with the current time as
// partListDateTime formats it.
void TForm4::SpeedButton2Click() {
    QApplication::clipboard()->setText(partListText(
        mRows, mHost.board().NeuFileName, partListDateTime(QDateTime::currentDateTime())));
}

} // namespace parvix
