#pragma once

/// @brief Find a pin or part and draw a net: the handlers of the command bar's "Find Pin/Part",
/// "Draw Net" and "Show marked thru layers" and of the Enter key in its two drop-downs, and the
/// held net highlight that every redraw of a board window draws again while "Draw Net" is down.
/// What a find or a highlight is and draws comes from the core (core/query).

#include "boardhost.h"

#include "core/query/find.h"
#include "core/query/nethighlight.h"
#include "core/render/findnetdraw.h"

#include <QObject>
#include <QString>

#include <memory>

namespace parvix {

class CommandPanel;

class FindNet : public QObject {
    Q_OBJECT
public:
    /// Connects itself to the command bar's controls.
    FindNet(BoardHost& host, CommandPanel& bar);
    ~FindNet() override;

    /// Finds the pin or part named in the pin drop-down and marks it on every board window.
    void FindButtonClick();
    /// Enter in the pin drop-down runs the find.
    void PinComboKeyDown(int key);
    /// Enter in the net drop-down draws the net once, leaving "Draw Net" as it is.
    void NetComboKeyDown(int key);
    /// Draws the net named in the net drop-down on every board window, after redrawing them all
    /// when "Erase on Draw Net" is ticked.
    void DrawNetButtonClick();
    /// An edit of the net text: the highlight is no longer held.
    void NetComboChange();
    /// "Show marked thru layers" changed: every board window is redrawn.
    void ShowMarkedClick();
    /// "Draw Net" comes up (a pick on the board, the redraw commands).
    void releaseDrawNet();

    /// The held highlight's hook in the options of a redraw of `window`.
    void fillDrawOptions(DrawOptions& options, const TMDIChild& window);
    /// The board is about to change: the pins are indexed again at the next find.
    void boardChanged();

signals:
    /// A find ("Find Pin/Part", Enter in its drop-down) found `result` (not empty).
    void found(const parvix::FindResult& result);
    /// Draw Net drew `net` (a NetList position) on the user's word, not again by a redraw.
    void netDrawn(parvix::Index net);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Draw Net. From a redraw of `redrawn` (drawing with `painter` there), the erase step is
    /// left out.
    void drawNet(const TMDIChild* redrawn, BoardPainter* painter);
    NetHighlight highlight(const QString& savedPin) const;
    const PinNameIndex& pinIndex();

    BoardHost& mHost;
    CommandPanel& mBar;
    std::unique_ptr<PinNameIndex> mPinIndex;
    std::size_t mIndexedPins = 0;
    /// Set during the erase step: its redraws leave the highlight to the draw that follows.
    bool mErasing = false;
};

} // namespace parvix
