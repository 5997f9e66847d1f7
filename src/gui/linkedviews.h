#pragma once

/// @brief Linked board windows: a scroll, a zoom or a resize in one moves the others so that
/// the same board point sits at the same place relative to each window, at the same zoom, each
/// in its own rotation and flip; the pointer's board position shows in the others as a
/// cross-hair, and the pin under the pointer as a mark (overlays, never in the pictures).
///
/// It only listens to the windows' signals and moves them through their own commands (zoom,
/// scroll), so an unlinked window behaves exactly as one alone. A move it makes itself is not
/// passed on again.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>

namespace parvix {

class TMDIChild;

class LinkedViews : public QObject {
    Q_OBJECT
public:
    explicit LinkedViews(QObject* parent = nullptr);

    /// Links the windows (two at least, or nothing is linked) after the others have taken
    /// `leader`'s zoom and place. Windows linked before are unlinked first.
    void link(const QList<TMDIChild*>& windows, TMDIChild* leader);
    void unlink();
    bool linked() const { return mWindows.size() > 1; }
    const QList<TMDIChild*>& windows() const { return mWindows; }

    /// The others take `leader`'s zoom, then its place.
    void followView(TMDIChild& leader);
    /// The others take `leader`'s place at their own zoom.
    void follow(TMDIChild& leader);
    /// The pointer is over surface point `at` of `source`: the cross-hair and the hovered pin's
    /// mark in every other window.
    void showPointer(TMDIChild& source, QPoint at);
    /// The pointer left `source`: the other windows' cross-hairs and marks go.
    void hidePointer(TMDIChild& source);
    /// The cross-hairs and marks again for the pointer where it last was on the screen, over
    /// whatever board point the window under it now shows there (after a scroll or a zoom).
    void refreshPointer();

signals:
    void linkChanged(bool linked);

private:
    bool has(const TMDIChild* w) const;
    void forget(QObject* window);

    QList<TMDIChild*> mWindows;
    /// The window the pointer is over, and where in its visible part; null when none.
    TMDIChild* mPointerOver = nullptr;
    QPoint mPointerOnScreen;
    QList<QMetaObject::Connection> mConnections;
    /// Set while the links move windows, whose signals are then their own doing.
    bool mMoving = false;
};

} // namespace parvix
