#pragma once

/// @brief The parts-list window: a top-level window of its own listing every part of the board
/// (and the bill's entries the board lacks) in a multi-selection list, sorted as the part-list
/// export sorts. Selected rows are the marked parts: "Show Components" draws them selected on
/// every board window, "Redraw all" takes the highlights off again, and "Copy all to Clipbrd" puts
/// the whole list on the clipboard as the part-list text.

#include "core/parsers/bomreconcile.h"

#include <QWidget>

#include <span>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace parvix {

class BoardHost;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    /// The window draws on the board windows of `host` and names its neutral file.
    explicit TForm4(BoardHost& host);

    QPushButton* ShowComp1 = nullptr;
    QPushButton* RedrawButton = nullptr;
    QPushButton* UnmarkAll = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QStatusBar* BillStatusBar1 = nullptr;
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
    /// Adds the row of a designator (ignoring letter case) to the selection; false when the list
    /// has no such row.
    bool selectDesignator(std::string_view designator);
    /// Adds the rows of these designators (each found as selectDesignator finds it) to the
    /// selection in one step, and scrolls to the first of them; returns how many were found.
    std::size_t selectDesignators(std::span<const std::string_view> designators);

    /// The status panel's text: how many rows are selected.
    QString statusText() const;
    void ListView1Change();

    /// "Show Components": the parts of the selected rows drawn selected on every board window.
    void ShowComp1Click();
    /// "Redraw all": every board window redrawn, which takes the highlights off.
    void RedrawButtonClick();
    /// "Unmark all": no row selected; the board stays as it is.
    void UnmarkAllClick();
    /// "Close list": the window closes; its rows and selection stay for the next opening.
    void SpeedButton1Click();
    /// "Copy all to Clipbrd": the part-list text of every row, in the list's order.
    void SpeedButton2Click();

private:
    void showRows();

    BoardHost& mHost;
    QLabel* mStatusPanel = nullptr;
    std::vector<BomRow> mRows;
};

} // namespace parvix
