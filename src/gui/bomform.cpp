#include "bomform.h"

#include "texts.h"

#include "core/export/partlist.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace parvix {

TForm4::TForm4() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(texts::kBomCaption);
    auto* column = new QVBoxLayout(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setHeaderLabels(bomColumnCaptions());
    column->addWidget(ListView1);
    resize(900, 500);
}

void TForm4::setRows(std::vector<BomRow> rows) {
    mRows = std::move(rows);
    showRows();
}

void TForm4::clear() {
    mRows.clear();
    ListView1->clear();
}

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
    for (std::size_t i = 0; i < mRows.size(); ++i)
        if (sortedSelection[i])
            ListView1->topLevelItem(static_cast<int>(i))->setSelected(true);
}

void TForm4::viewBom() {
    ListView1ColumnClick(0);
    show();
    raise();
}

} // namespace parvix
