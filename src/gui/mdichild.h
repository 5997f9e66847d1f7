#pragma once

/// @brief A board window: one copper layer of the open board on its own paint surface, with its
/// own layer, rotation, zoom and display toggles. Lives inside a QMdiSubWindow of the main window
/// and sees the main window only as its BoardHost.

#include "boardhost.h"
#include "core/render/boardpainter.h"
#include "core/render/tiles.h"
#include "core/render/viewgeometry.h"
#include "overlays.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QTimer;
class QListWidget;
class QScrollArea;

namespace parvix {

class TMDIChild;

/// @brief The paint surface `Pcb1`: the window's picture at its full zoomed size inside the scroll
/// box, whose pixels are made in tiles as they come into view (TiledSurface) at the screen's
/// resolution; hands pointer events to its window in surface pixels.
class PcbSurface : public QWidget {
    Q_OBJECT
public:
    explicit PcbSurface(TMDIChild& owner);
    /// The clipboard's copy of a picture is one real image: one with more pixels than this is
    /// refused with a message (256 million pixels, one gigabyte).
    static qint64 MaxPixels;
    /// The address space a surface may reserve (its picture's bytes at device resolution); a
    /// larger one is refused like one the system cannot give, and the zoom steps back.
    static qint64 MaxReservedBytes;
    /// The tiles hold at most this many times the view's own pixel bytes (or those in view
    /// alone, when more): those in view, the view's next page ahead where it last moved, made
    /// while the program waits, and what was seen last.
    static constexpr qint64 kTileBudget = 4;
    /// Tiles made at a time while the program waits: short enough not to hold up the user.
    static constexpr std::size_t kTilesAhead = 8;

    /// Sets the surface's size in surface pixels; false when its space cannot be had.
    bool resizeSurface(QSize size);
    TiledSurface& tiles() { return mTiles; }
    const TiledSurface& tiles() const { return mTiles; }
    /// The whole picture as the window shows it, made of its tiles, at device resolution.
    QImage picture();
    /// The picture for the clipboard, one pixel per surface pixel; null when larger than
    /// MaxPixels.
    QImage copyPicture() const;
    /// Device pixels per surface pixel the tiles are drawn at: the screen's, rounded up to a
    /// whole number.
    int tileRatio() const;
    /// The part of the surface the scroll box shows.
    QRect shownRect() const;
    /// The tiles' memory budget for the view `shown`.
    qint64 tileBudget(QRect shown) const;
    /// The part of the surface one view ahead of `shown` in the direction the view last moved
    /// (down when it has not moved; the other way at an edge); empty when the view shows all.
    QRect aheadOf(QRect shown) const;
    /// Makes a few tiles of the view's next page ahead; again later while some are missing.
    void makeTilesAhead();
    /// True while tiles ahead of the view are still to be made.
    bool makingTilesAhead() const;

    /// What is shown above the picture (overlays.h): the cross-hair at a surface point and the
    /// mark of a pin, each taken away with nothing.
    void setCrossHair(std::optional<QPoint> at);
    void setPinMark(std::optional<QRect> mark);
    const Overlays& overlays() const { return mOverlays; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TMDIChild& mOwner;
    TiledSurface mTiles;
    Overlays mOverlays;
    QTimer* mAhead = nullptr;
    QRect mLastShown;
    QPoint mMotion{0, 1}; ///< the direction the view last moved: -1, 0 or 1 each way
};

/// The corners of a measuring rectangle, in surface pixels.
struct TMeasureRect {
    int StartX = 0;
    int StartY = 0;
    int EndX = 0;
    int EndY = 0;
};

class TMDIChild : public QWidget {
    Q_OBJECT
public:
    /// A new window takes the host's new-window toggles; layer 1, zoom and scales 1.0.
    explicit TMDIChild(BoardHost& host);
    ~TMDIChild() override;

    /// The view state of the paint surface (layer, rotation, zoom, scales, flip, colours).
    TPcb Pcb;
    bool ShowPins = true;
    bool ShowVias = false;
    bool ShowPads = false;
    bool ShowWires = true;
    int LastMouseX = 0;
    int LastMouseY = 0;

    /// A measuring rectangle is shown (and a drag with the left button moves its end corner).
    bool Measuring = false;
    TMeasureRect MeasureRect;
    /// The view was not mirrored when the measuring rectangle was started.
    bool MeasureUnflipped = true;
    /// The component information panel: on, and whether it stays where the user put it.
    bool InfoOn = true;
    bool InfoDetached = false;
    /// The bottom layer shown unmirrored while the left Ctrl key is held.
    bool TempNoFlip = false;

    QScrollArea* ScrollBox1 = nullptr;
    PcbSurface* Pcb1 = nullptr;
    QFrame* CompInfoPanel = nullptr;
    QListWidget* CompInfoBox = nullptr;

    /// Sets the rotation and recomputes the view bounds for the loaded board.
    void setRotation(std::int32_t rotation);
    /// The full redraw of the window's layer.
    void redraw();
    /// Sets the zoom (1.0 = 100 %), resizes the surface and redraws; falls back to the main
    /// window's zoom-out when the surface cannot be made. Returns false in that case.
    bool Zoom(float factor);
    /// Until its first zoom, the window resizes its surface without drawing on it: a new window
    /// is given its layer and rotation, shown and tiled, then zoomed, and only that draw shows
    /// (the load of a big board drew each window three times, about a tenth of a second each).
    void holdRedrawsUntilZoom() { mRedrawsHeld = true; }
    /// Draws over the current picture (markers, highlights) with a board painter for this view.
    void paintOver(const std::function<void(BoardPainter&)>& draw);
    /// The outer size of the scroll box, which the fit divides by.
    QSize boxSize() const;
    /// The visible part of the board area.
    QSize visibleSize() const;
    int scrollX() const;
    int scrollY() const;
    void scrollTo(int x, int y);
    /// Scrolls so that surface point `p` is in view: centred when it lies outside the visible
    /// part (or within `margin` pixels of its edge), left alone otherwise. True when it scrolled.
    bool scrollIntoView(QPoint p, int margin);
    /// A press on the board: zoom in, pick, or start measuring; the wheel and the zoom key use
    /// it too.
    void Pcb1MouseDown(int x, int y, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    /// The pointer moved over the board, with these buttons and keys held: the readout, or the
    /// measuring drag.
    void Pcb1MouseMove(int x, int y, Qt::MouseButtons buttons = Qt::NoButton,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// A turn of the mouse wheel over the window: zoom, or the layer with the left Ctrl key.
    void wheelTurned(QWheelEvent* event);
    /// The window became active: its settings into the main window's controls, the activation
    /// caption, the close guard cleared.
    void FormActivate();
    /// Caption after a redraw, and during a zoom.
    QString redrawCaption() const;
    /// Sets "Don't flip last layer" for this window (NoFlip) without redrawing. On the bottom
    /// layer the view scrolls so that the board point under the pointer (or, with the pointer
    /// elsewhere, at the middle of the view) stays where it is on screen, as far as the surface
    /// lets it; the pointer's surface position follows.
    void flipKeepingPoint(bool noFlip);

    /// Draws graphic layer `layerIndex` (its LayerList position) over the current picture.
    void redrawonelayer(Index layerIndex);
    /// The redraw of a layer change: a measuring rectangle on show stays, drawn again over the
    /// new picture, mirrored top to bottom when the view's mirroring changed since it was begun.
    void redrawKeepingMeasure();
    /// The window stopped being the active one (unless the board is being closed): the pin and
    /// the part the pointer emphasised drawn normally again, the information panel hidden, and
    /// the left Ctrl key's unmirrored view ended when the key is still held.
    void FormDeactivate();
    /// The left Ctrl key came up: the unmirrored view it held ends, "Don't flip last layer"
    /// unticked and enabled again.
    void CtrlKeyUp();

    BoardHost& host() { return mHost; }
    PointerHandler& pointer() { return *mPointer; }
    KeyHandler& keys() { return *mKeys; }
    InfoPanelHandler& infoPanel() { return *mInfoPanel; }

signals:
    /// The view moved: a scroll bar changed, other than in the window's own zoom or resize.
    void scrolled();
    /// A zoom or a resize has finished; the scroll position is the one it left.
    void viewChanged();
    /// The pointer moved over the board to surface point `at` (after the window handled it).
    void pointerMoved(QPoint at);
    /// The pointer left the board.
    void pointerLeft();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    /// Keys go to the window's key handling: typed characters, and the Ctrl key down and up.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    /// The right mouse button opens the context menu.
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// The wheel over the scroll box zooms or steps the layer; it never scrolls the board.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool sizeSurface();
    void wheelNotch(bool towardsUser);
    void FormResize();

    BoardHost& mHost;
    bool mRedrawsHeld = false;
    /// Set while a zoom or a resize moves the scroll bars on its way to its own position.
    bool mSettingView = false;
    int mWheelRest = 0;
    std::unique_ptr<PointerHandler> mPointer;
    std::unique_ptr<KeyHandler> mKeys;
    std::unique_ptr<InfoPanelHandler> mInfoPanel;
};

} // namespace parvix
