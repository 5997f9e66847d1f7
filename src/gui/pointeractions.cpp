/*
 * Turns a press on a board window's surface into a zoom step, a pick, or the start of a measuring
 * rectangle, in that order of precedence. Picks record the chosen pin or via in the host's
 * ProgramState and fill the pin and net drop-downs. The measuring rectangle lives in the window
 * (MeasureRect, Measuring) and is drawn with a not-XOR pen. Every change therefore draws the old
 * rectangle once more to erase it before drawing the new one.
 */
#include "pointeractions.h"

#include "mdichild.h"

#include "core/model/rounding.h"
#include "core/query/pick.h"
#include "core/query/readout.h"

#include <algorithm>

namespace parvix {

namespace {

/// The via's text for the pin/part drop-down.
const QString kViaPinText = QStringLiteral("(Pin/Part Name)");

// Gives an empty text for any index outside NetList, negative ones included.
QString netName(const Board& board, Index net) {
    return net >= 0 && static_cast<std::size_t>(net) < board.NetList.size()
               ? toQString(board.NetList[static_cast<std::size_t>(net)].Name)
               : QString();
}

/// A pin or via the program state refers to, or null when it refers to none of this board's.
template <class Record> const Record* recordAt(const std::vector<Record>& store, Index i) {
    return i >= 0 && static_cast<std::size_t>(i) < store.size()
               ? &store[static_cast<std::size_t>(i)]
               : nullptr;
}

} // namespace

PointerActions::PointerActions(TMDIChild& window, BoardHost& host) : mWindow(window), mHost(host) {}

void PointerActions::Pcb1MouseDown(int x, int y, Qt::MouseButtons buttons,
                                   Qt::KeyboardModifiers modifiers) {
    // Only the right button with no keys returns here; right with a modifier goes on to zoom, pick
    // or measure.
    if (buttons == Qt::RightButton && modifiers == Qt::NoModifier)
        return;
    if (mHost.zoomInMode()) {
        zoomInAt(x, y);
        return;
    }
    // A hit ends here: the drawn net is released and no measuring starts.
    if (pick(x, y)) {
        mHost.releaseDrawNet();
        return;
    }
    startMeasuring(x, y);
}

void PointerActions::zoomInAt(int x, int y) {
    // Each press adds 50 to the zoom; when that would pass the maximum, zoom-in mode is only
    // switched off.
    if (mHost.zoomValue() + 50 > mHost.zoomMaximum()) {
        mHost.setZoomInMode(false);
        return;
    }
    mWindow.scrollTo(0, 0);
    mHost.state().ZoomDone = false;
    mHost.setZoomValue(mHost.zoomValue() + 50);
    const double value = mHost.zoomValue();
    // f is the new zoom over the old, so the pressed point's surface coordinate scales by it. From
    // 100 to 150, f = 1.5 and a press at x=400 moves to 600; with a view 500 wide the scroll
    // becomes 600-250 = 350, putting it in the middle.
    const double f = value / (value - 50.0);
    const QSize visible = mWindow.visibleSize();
    double sx = std::max(0.0, f * x - visible.width() / 2.0);
    double sy = std::max(0.0, f * y - visible.height() / 2.0);
    if (sx + visible.width() > mWindow.Pcb1->width())
        sx = mWindow.Pcb1->width() - visible.width();
    if (sy + visible.height() > mWindow.Pcb1->height())
        sy = mWindow.Pcb1->height() - visible.height();
    // The far-edge correction above can go negative when the surface is narrower than the view, so
    // the rounded values are clamped at zero again.
    mWindow.scrollTo(std::max(0, roundHalfEven(sx)), std::max(0, roundHalfEven(sy)));
    mHost.setZoomInMode(false);
}

bool PointerActions::pick(int x, int y) {
    const Board& board = mHost.board();
    ProgramState& state = mHost.state();
    const PickResult result =
        pickAt(board, mWindow.Pcb, x, y, PickOptions{mHost.pinsTicked(), mHost.viasTicked()});
    // Every hit is handled in turn, so the selected pin or via ends up being the last one of its
    // kind in the list.
    for (const PickHit& hit : result.Hits) {
        if (!hit.Via) {
            // The pin selected before turns grey wherever it is shown as its layer's.
            if (const TPinPoint* old = recordAt(board.PinStore, state.SelectedPin))
                for (TMDIChild* w : mHost.boardWindows())
                    if (w->Pcb.Layer == old->FirstLayer)
                        w->paintOver([&](BoardPainter& p) { p.DrawPinMark(*old, kStyleFound); });
            const TPinPoint& pin = board.PinStore[static_cast<std::size_t>(hit.Item)];
            mWindow.paintOver([&](BoardPainter& p) { p.DrawPinMark(pin, kStyleEmphasised); });
            state.SelectedPin = hit.Item;
            mHost.setPinComboText(toQString(pin.PinName));
            mHost.setNetComboText(netName(board, pin.Net));
        } else {
            const TViaPoint* old = recordAt(board.ViaStore, state.SelectedVia);
            const TViaPoint& via = board.ViaStore[static_cast<std::size_t>(hit.Item)];
            mWindow.paintOver([&](BoardPainter& p) {
                // The old via is repainted only in this window, and only when its first layer is
                // this window's layer.
                if (old && viaLayers(board, *old).first == mWindow.Pcb.Layer)
                    p.DrawViaMark(*old, kStyleFound);
                p.DrawViaMark(via, kStyleEmphasised);
            });
            state.SelectedVia = hit.Item;
            mHost.setPinComboText(kViaPinText);
            mHost.setNetComboText(netName(board, via.Net));
        }
    }
    // pinPicked runs once after the loop, with the last pin selected, and only when at least one
    // hit was a pin.
    if (std::any_of(result.Hits.begin(), result.Hits.end(),
                    [](const PickHit& h) { return !h.Via; }))
        mHost.pinPicked(state.SelectedPin);
    return !result.empty();
}

void PointerActions::startMeasuring(int x, int y) {
    // Drawing the same rectangle again with the not-XOR pen removes it, so an unfinished rectangle
    // does not stay on the picture.
    if (mWindow.Measuring)
        drawMeasureRect(); // takes the last rectangle off the picture
    mWindow.MeasureRect = {x, y, x, y};
    mWindow.MeasureUnflipped =
        mWindow.Pcb.NoFlip == 1 || mWindow.Pcb.Layer != mHost.board().LayerCount;
    mWindow.Measuring = true;
    mHost.setStatusText(0, QString());
}

void PointerActions::measureTo(int x, int y) {
    TMeasureRect& r = mWindow.MeasureRect;
    // Erase, move, redraw: skipping the first drawing would leave the old rectangle on the
    // picture.
    drawMeasureRect();
    r.EndX = x;
    r.EndY = y;
    drawMeasureRect();
    // The diagonal comes from the signed corner offsets and the window's scale.
    mHost.setStatusText(0, diagText(r.EndX - r.StartX, r.EndY - r.StartY, mWindow.Pcb.Scale));
}

void PointerActions::drawMeasureRect() {
    const TMeasureRect& r = mWindow.MeasureRect;
    mWindow.paintOver([&](BoardPainter& p) {
        p.DrawRectangle(QPoint(r.StartX, r.StartY), QPoint(r.EndX, r.EndY), kStyleRubberBand);
    });
}

} // namespace parvix
