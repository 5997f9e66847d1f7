/*
 * Keeps a set of board windows in step. link connects each window's scroll, view, pointer and
 * destroyed signals; the handlers push the source's zoom and scroll to the others and set
 * cross-hair and pin-mark overlays on their surfaces. mMoving is set while the links themselves
 * zoom or scroll windows, so the signals those moves raise are dropped. Every connection is stored
 * so unlink can cut them, and a destroyed window is dropped, the link ending when fewer than two
 * remain.
 */
#include "linkedviews.h"

#include "core/query/hover.h"
#include "core/query/viewmap.h"
#include "mdichild.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <optional>

namespace parvix {

namespace {

/// The smallest radius of a pin's mark in the other windows, in pixels.
constexpr int kMinMarkRadius = 6;

} // namespace

LinkedViews::LinkedViews(QObject* parent) : QObject(parent) {}

bool LinkedViews::has(const TMDIChild* w) const {
    return std::find(mWindows.begin(), mWindows.end(), w) != mWindows.end();
}

// The earlier link goes first; null and duplicate entries are dropped, and fewer than two distinct
// windows leave nothing linked. A leader outside the list is replaced by the first window.
void LinkedViews::link(const QList<TMDIChild*>& windows, TMDIChild* leader) {
    unlink();
    QList<TMDIChild*> chosen;
    for (TMDIChild* w : windows)
        if (w && !chosen.contains(w))
            chosen << w;
    if (chosen.size() < 2)
        return;
    mWindows = chosen;
    for (TMDIChild* w : mWindows) {
        mConnections << connect(w, &TMDIChild::scrolled, this, [this, w] { follow(*w); });
        mConnections << connect(w, &TMDIChild::viewChanged, this, [this, w] { followView(*w); });
        mConnections << connect(w, &TMDIChild::pointerMoved, this,
                                [this, w](QPoint at) { showPointer(*w, at); });
        mConnections << connect(w, &TMDIChild::pointerLeft, this, [this, w] { hidePointer(*w); });
        mConnections << connect(w, &QObject::destroyed, this, &LinkedViews::forget);
    }
    followView(leader && has(leader) ? *leader : *mWindows.front());
    emit linkChanged(true);
}

void LinkedViews::unlink() {
    for (const QMetaObject::Connection& c : mConnections)
        disconnect(c);
    mConnections.clear();
    // linkChanged(false) is emitted only when something had been linked.
    const bool was = !mWindows.isEmpty();
    for (TMDIChild* w : mWindows) {
        w->Pcb1->setCrossHair(std::nullopt);
        w->Pcb1->setPinMark(std::nullopt);
    }
    mWindows.clear();
    mPointerOver = nullptr;
    if (was)
        emit linkChanged(false);
}

void LinkedViews::forget(QObject* window) {
    // Only its address is left: the window is going.
    mWindows.removeIf([window](const TMDIChild* w) { return w == window; });
    // The address is only compared, never dereferenced.
    if (mPointerOver == window)
        mPointerOver = nullptr;
    if (mWindows.size() < 2)
        unlink();
}

void LinkedViews::followView(TMDIChild& leader) {
    if (mMoving || !has(&leader))
        return;
    {
        // The zoom loop has its own scope so that mMoving is false again before follow, which
        // would otherwise return at once.
        QScopedValueRollback moving(mMoving, true);
        for (TMDIChild* w : mWindows)
            if (w != &leader && w->Pcb.Zoom != leader.Pcb.Zoom)
                w->Zoom(leader.Pcb.Zoom);
    }
    follow(leader);
}

void LinkedViews::follow(TMDIChild& leader) {
    if (mMoving || !has(&leader))
        return;
    QScopedValueRollback moving(mMoving, true);
    const QPoint scroll(leader.scrollX(), leader.scrollY());
    for (TMDIChild* w : mWindows) {
        if (w == &leader)
            continue;
        // followingScroll maps the leader's scroll and visible size onto each window's own view,
        // so resized windows are handled too.
        const QPoint to =
            followingScroll(leader.Pcb, scroll, leader.visibleSize(), w->Pcb, w->visibleSize());
        w->scrollTo(to.x(), to.y());
    }
    refreshPointer();
}

void LinkedViews::refreshPointer() {
    if (!mPointerOver || !has(mPointerOver))
        return;
    TMDIChild& source = *mPointerOver;
    // The saved spot in the visible part plus the current scroll gives the surface point now under
    // the pointer.
    showPointer(source, QPoint(source.scrollX(), source.scrollY()) + mPointerOnScreen);
}

void LinkedViews::showPointer(TMDIChild& source, QPoint at) {
    if (!has(&source))
        return;
    mPointerOver = &source;
    // Kept relative to the visible part, so a refresh after a scroll finds the board point now
    // under the same screen spot.
    mPointerOnScreen = at - QPoint(source.scrollX(), source.scrollY());
    // Overlays show only in the other windows, never in the source.
    source.Pcb1->setCrossHair(std::nullopt);
    source.Pcb1->setPinMark(std::nullopt);
    // The pin the pointer is over: the hover search's answer, where the readout counts a hit.
    BoardHost& host = source.host();
    const Board& board = host.board();
    const TPinPoint* pin = nullptr;
    // No pin is searched while the board loads or when it has no pins.
    if (!board.Loading && !board.PinStore.empty()) {
        const HoverResult found =
            findHoverPin(board, host.hoverIndex(), source.Pcb, at.x(), at.y());
        if (found.Pin != kNone && hoverHit(found, source.InfoDetached))
            pin = &board.PinStore[static_cast<std::size_t>(found.Pin)];
    }
    for (TMDIChild* w : mWindows) {
        if (w == &source)
            continue;
        w->Pcb1->setCrossHair(mapViewPoint(source.Pcb, w->Pcb, at).To);
        if (!pin) {
            w->Pcb1->setPinMark(std::nullopt);
            continue;
        }
        const QPoint centre = PixelMap(w->Pcb)(pin->X, pin->Y);
        const double pad = std::max(pin->PadWidth, pin->PadHeight) * w->Pcb.Scale / 2.0;
        // Radius: half the larger pad side in pixels, rounded up, plus 3, at least 6. A 1.2 by 0.8
        // pad at Scale 20 gives 12 + 3 = 15, a 31-pixel square centred on the pin; at Scale 5 it
        // gives 3 + 3 = 6.
        const int r = std::max(kMinMarkRadius, static_cast<int>(std::ceil(pad)) + 3);
        w->Pcb1->setPinMark(QRect(centre - QPoint(r, r), QSize(2 * r + 1, 2 * r + 1)));
    }
}

void LinkedViews::hidePointer(TMDIChild& source) {
    if (!has(&source))
        return;
    mPointerOver = nullptr;
    for (TMDIChild* w : mWindows) {
        w->Pcb1->setCrossHair(std::nullopt);
        w->Pcb1->setPinMark(std::nullopt);
    }
}

} // namespace parvix
