#pragma once

/// @brief Comparing the open layout with another revision of it in the viewer: the older board
/// and the difference kept while the comparison lasts (Comparison), the marks it puts above the
/// board windows, and the "Changes" dock window that lists every difference (ChangesPanel). What
/// the difference is and how a change reads lives in the core (core/compare); this is its face.

#include "core/compare/boarddiff.h"
#include "core/compare/diffreport.h"
#include "core/model/board.h"

#include <QDockWidget>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTreeWidget;

namespace parvix {

class BoardHost;

/// One mark of a comparison above the board windows. Positions are in board units.
struct CompareMark {
    enum class Kind { Added, Removed, Moved, Changed, Pin, PinAdded, PinRemoved };
    Kind kind = Kind::Changed;
    PointF at;   ///< the part's or pin's place (the older place for removed ones)
    PointF from; ///< Moved: the older place
    /// The part's pins' extent; null for pins and for parts with fewer than two pins apart.
    QRectF box;
    std::int32_t firstLayer = 0; ///< the copper layers the mark is shown on
    std::int32_t lastLayer = 0;
};

class Comparison : public QObject {
    Q_OBJECT
public:
    /// Compares the loaded board of `host`, the newer revision, with older ones given to start().
    explicit Comparison(BoardHost& host, QObject* parent = nullptr);
    ~Comparison() override;

    /// The loaded board compared with `older`, read from `olderPath`; the comparison is kept
    /// until stop().
    void start(std::unique_ptr<Board> older, const QString& olderPath);
    /// The comparison ended: the marks and the list go.
    void stop();
    bool active() const { return mOlder != nullptr; }

    const Board* older() const { return mOlder.get(); }
    QString olderPath() const { return mOlderPath; }
    const BoardDiff& diff() const { return mDiff; }
    const std::vector<DiffRow>& rows() const { return mRows; }
    const std::vector<CompareMark>& marks() const { return mMarks; }

    /// How the viewer shows a change: found on the board as a part, pin or net is found.
    std::function<void(const DiffRow&)> showRow;

signals:
    /// A comparison started or ended: marks and list follow.
    void changed();

private:
    void makeMarks();

    BoardHost& mHost;
    std::unique_ptr<Board> mOlder;
    QString mOlderPath;
    BoardDiff mDiff;
    std::vector<DiffRow> mRows;
    std::vector<CompareMark> mMarks;
};

/// @brief The "Changes" dock window: every difference of the comparison as a row (category,
/// kind, item, layer, old, new); a click shows the change on the board.
class ChangesPanel : public QDockWidget {
    Q_OBJECT
public:
    ChangesPanel(Comparison& comparison, QWidget* parent);

    QLabel* summary = nullptr;
    QTreeWidget* list = nullptr;

    /// The list filled again from the comparison.
    void refill();

private:
    Comparison& mComparison;
};

} // namespace parvix
