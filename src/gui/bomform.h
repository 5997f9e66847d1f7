#pragma once

/// @brief The parts-list window: a top-level window of its own listing every part of the board
/// (and the bill's entries the board lacks) in a multi-selection list, sorted as the part-list
/// export sorts.

#include "core/parsers/bomreconcile.h"

#include <QWidget>

#include <vector>

class QTreeWidget;

namespace parvix {

class TForm4 : public QWidget {
    Q_OBJECT
public:
    TForm4();

    QTreeWidget* ListView1 = nullptr;
    /// The column the list was sorted by last.
    int SortColumn = 0;

    /// The rows of a new board, in the order given.
    void setRows(std::vector<BomRow> rows);
    void clear();
    /// The rows in the list's current order.
    const std::vector<BomRow>& rows() const { return mRows; }

    /// Sorts the list ascending by `column`, rows with equal keys keeping their order.
    void ListView1ColumnClick(int column);
    /// "View &BOM": shows the window sorted by its first column.
    void viewBom();

private:
    void showRows();

    std::vector<BomRow> mRows;
};

} // namespace parvix
