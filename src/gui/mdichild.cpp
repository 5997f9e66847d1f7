/*
 * A board window: a scroll area over a surface drawn from tiles, beside a small component info
 * panel that starts hidden. The surface makes only the tiles it paints, within a memory budget,
 * draws marks and overlays above them, and uses an idle zero-interval timer to make the page ahead
 * in the direction the view last moved. The window hands mouse, key and context-menu input to
 * handlers it gets from its BoardHost at construction, and on zoom or resize works out bounds,
 * scale and surface size again before redraw begins a new picture. While the window moves its own
 * scroll bars, mSettingView keeps scrolled() quiet; viewChanged follows once the view is set.
 */
#include "mdichild.h"

#include "compareoverlay.h"
#include "notemarks.h"

#include "core/query/viewmap.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace parvix {

// The pixel cap handed to fullPicture by copyPicture: 256 × 1024 × 1024 = 268,435,456 pixels.
qint64 PcbSurface::MaxPixels = qint64{256} * 1024 * 1024;
// 2^44 bytes, the ceiling resizeSurface puts on width × height × ratio² × 4; a 100,000 × 100,000
// surface at ratio 2 needs 1.6e11 bytes and passes.
qint64 PcbSurface::MaxReservedBytes = qint64{1} << 44;

// --- surface ---

PcbSurface::PcbSurface(TMDIChild& owner) : QWidget(&owner), mOwner(owner) {
    setObjectName(QStringLiteral("Pcb1"));
    setMouseTracking(true);
    // paintEvent covers every rectangle it is given, with the picture or with white, so Qt need
    // not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Zero interval, single shot: a round of tiles ahead runs once pending events are handled, and
    // starting the timer again schedules the next round.
    mAhead = new QTimer(this);
    mAhead->setSingleShot(true);
    mAhead->setInterval(0);
    connect(mAhead, &QTimer::timeout, this, &PcbSurface::makeTilesAhead);
}

// kTileBudget views' worth of four-byte pixels at the device ratio, an empty view counting as 1 ×
// 1; for an 800 × 600 view at ratio 2, one view is 7,680,000 bytes.
qint64 PcbSurface::tileBudget(QRect shown) const {
    const qint64 ratio = mTiles.ratio();
    return kTileBudget * std::max(shown.width(), 1) * std::max(shown.height(), 1) * ratio * ratio *
           4;
}

bool PcbSurface::makingTilesAhead() const {
    return mAhead->isActive();
}

QRect PcbSurface::aheadOf(QRect shown) const {
    if (shown.isEmpty())
        return QRect();
    // Where the view last went; at an edge, back the other way; else down, up, right, left.
    for (const QPoint d :
         {mMotion, -mMotion, QPoint(0, 1), QPoint(0, -1), QPoint(1, 0), QPoint(-1, 0)}) {
        const QRect page = shown.translated(d.x() * shown.width(), d.y() * shown.height()) & rect();
        if (!page.isEmpty() && !d.isNull())
            return page;
    }
    // Only when the view covers the surface every way.
    return QRect();
}

void PcbSurface::makeTilesAhead() {
    const QRect shown = shownRect();
    const QRect ahead = aheadOf(shown);
    if (ahead.isEmpty() || mTiles.image().isNull() || mTiles.made(ahead))
        return;
    // One tile's bytes at the device ratio; a 256 × 256 tile at ratio 2 holds 1,048,576.
    const qint64 tileBytes = qint64(mTiles.tileSize().width()) * mTiles.tileSize().height() *
                             mTiles.ratio() * mTiles.ratio() * 4;
    // Room first: what is neither in view nor ahead goes, oldest first; then only as many as
    // the budget holds.
    const qint64 budget = tileBudget(shown);
    // Everything outside the view and the page ahead may go, until room for kTilesAhead more tiles
    // is left under the budget.
    mTiles.trim(shown | ahead, budget - qint64(kTilesAhead) * tileBytes);
    const qint64 room = budget - mTiles.heldBytes();
    // Negative room gives zero, and a zero tile size cannot divide by zero.
    const auto count = static_cast<std::size_t>(
        std::clamp<qint64>(room / std::max<qint64>(tileBytes, 1), 0, qint64(kTilesAhead)));
    if (count == 0)
        return;
    // At most count tiles per round; while the page stays unmade the timer runs again, so it is
    // made in batches over several idle turns.
    mTiles.make(ahead, mOwner.host().cullIndex(), 0, count);
    if (!mTiles.made(ahead))
        mAhead->start();
}

int PcbSurface::tileRatio() const {
    // The device ratio rounded up and never below 1: 1.25 gives 2; the 1e-6 keeps a ratio a hair
    // over 1.0 at 1.
    return std::max(1, static_cast<int>(std::ceil(devicePixelRatioF() - 1e-6)));
}

bool PcbSurface::resizeSurface(QSize size) {
    // Negative sizes become empty; an unchanged size and ratio with an image already there (or
    // nothing to show) needs no work.
    size = QSize(std::max(size.width(), 0), std::max(size.height(), 0));
    const int ratio = tileRatio();
    if (size == mTiles.size() && ratio == mTiles.ratio() &&
        (size.isEmpty() || !mTiles.image().isNull()))
        return true;
    // The widget is resized only after the tiles accept the new size, so both stay the same size;
    // on false the callers zoom out.
    if (size.width() > QWIDGETSIZE_MAX || size.height() > QWIDGETSIZE_MAX ||
        qint64(size.width()) * size.height() * ratio * ratio * 4 > MaxReservedBytes ||
        !mTiles.resize(size, ratio))
        return false;
    resize(size);
    return true;
}

QRect PcbSurface::shownRect() const {
    // The part of the surface the viewport shows, in surface coordinates.
    return visibleRegion().boundingRect() & rect();
}

QImage PcbSurface::picture() {
    QImage whole = mTiles.composed(mOwner.host().cullIndex());
    return whole;
}

QImage PcbSurface::copyPicture() const {
    return mTiles.fullPicture(MaxPixels);
}

void PcbSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The screen may have changed under the window: tiles of its resolution.
    if (tileRatio() != mTiles.ratio() && !mTiles.size().isEmpty())
        mTiles.resize(mTiles.size(), tileRatio());
    const QRect area = event->rect() & rect();
    if (mTiles.image().isNull() || area.isEmpty()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    // Tiles out of view go, oldest first, before the new ones are made, when together they
    // would hold more than a few views' worth.
    const QRect shown = shownRect();
    // The budget is lowered by what the area's missing tiles will take, so that after making them
    // the total still fits.
    mTiles.trim(shown | area, tileBudget(shown) - mTiles.missingBytes(area));
    if (!mTiles.make(area, mOwner.host().cullIndex()) && !mTiles.made(area)) {
        // No memory for the tiles: nothing to show until there is.
        painter.fillRect(area, Qt::white);
        return;
    }
    const int ratio = mTiles.ratio();
    // The source rectangle is in image pixels: area (10, 20, 100 × 50) at ratio 2 reads (20, 40,
    // 200 × 100).
    painter.drawImage(area, mTiles.image(), QRect(area.topLeft() * ratio, area.size() * ratio));
    // Above the picture: the notes' marks, what a linked window shows of another's pointer,
    // then the marks of a comparison with an older revision.
    paintNoteMarks(painter, mOwner, area);
    mOverlays.paint(painter, area);
    paintCompareMarks(painter, mOwner, area);
    // The next page ahead, where the view last went, is made while the program waits.
    if (!shown.isEmpty() && shown != mLastShown) {
        // A motion is learnt only when the view kept its size, that is, it scrolled rather than
        // resized.
        if (!mLastShown.isEmpty() && shown.size() == mLastShown.size()) {
            const QPoint moved = shown.topLeft() - mLastShown.topLeft();
            // The axis that moved more relative to the view's size wins: a move of (30, 40) in an
            // 800 × 600 view compares 18,000 with 32,000, so mMotion becomes (0, 1).
            const bool across = std::abs(moved.x()) * qint64(shown.height()) >
                                std::abs(moved.y()) * qint64(shown.width());
            mMotion = across ? QPoint((moved.x() > 0) - (moved.x() < 0), 0)
                             : QPoint(0, (moved.y() > 0) - (moved.y() < 0));
        }
        mLastShown = shown;
    }
    if (!mTiles.made(aheadOf(shown)))
        mAhead->start();
}

void PcbSurface::mousePressEvent(QMouseEvent* event) {
    mOwner.Pcb1MouseDown(event->position().toPoint().x(), event->position().toPoint().y(),
                         event->buttons(), event->modifiers());
}

void PcbSurface::mouseMoveEvent(QMouseEvent* event) {
    mOwner.Pcb1MouseMove(event->position().toPoint().x(), event->position().toPoint().y(),
                         event->buttons(), event->modifiers());
}

void PcbSurface::wheelEvent(QWheelEvent* event) {
    mOwner.wheelTurned(event);
}

void PcbSurface::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit mOwner.pointerLeft();
}

void PcbSurface::setCrossHair(std::optional<QPoint> at) {
    // The overlays give back the region that changed; only that part is repainted.
    const QRegion dirty = mOverlays.setCrossHair(at, shownRect());
    if (!dirty.isEmpty())
        update(dirty);
}

void PcbSurface::setPinMark(std::optional<QRect> mark) {
    const QRegion dirty = mOverlays.setPinMark(mark);
    if (!dirty.isEmpty())
        update(dirty);
}

// --- window ---

TMDIChild::TMDIChild(BoardHost& host) : mHost(host) {
    setObjectName(QStringLiteral("TMDIChild"));
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The surface keeps the size resizeSurface gives it and the scroll area moves over it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Base);
    // Bars stay off at zoom 1; Zoom switches them to as-needed for any other factor.
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Pcb1 = new PcbSurface(*this);
    ScrollBox1->setWidget(Pcb1);
    // Wheel turns over the viewport reach wheelTurned through eventFilter.
    ScrollBox1->viewport()->installEventFilter(this);
    layout->addWidget(ScrollBox1);
    for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Moves the window makes itself, under mSettingView, emit no scrolled().
            if (!mSettingView)
                emit scrolled();
        });

    CompInfoPanel = new QFrame(this);
    CompInfoPanel->setObjectName(QStringLiteral("CompInfoPanel"));
    CompInfoPanel->setFrameShape(QFrame::Box);
    auto* infoLayout = new QVBoxLayout(CompInfoPanel);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    CompInfoBox = new QListWidget(CompInfoPanel);
    infoLayout->addWidget(CompInfoBox);
    // 17 pixels high when the board hides values, else 57.
    CompInfoPanel->setFixedSize(129, mHost.board().ValuesHidden ? 17 : 57);
    CompInfoPanel->hide();

    const WindowToggles toggles = mHost.newWindowToggles();
    ShowPins = toggles.ShowPins;
    ShowVias = toggles.ShowVias;
    ShowPads = toggles.ShowPads;
    ShowWires = toggles.ShowWires;
    Pcb.ShowDesig = toggles.ShowDesig ? 1 : 0;
    Pcb.NoFlip = toggles.NoFlip ? 1 : 0;
    Pcb.BlackWhite = toggles.BlackWhite ? 1 : 0;
    // A new window shows layer 1 at zoom and scale 1.
    Pcb.Layer = 1;
    Pcb.Zoom = Pcb.Scale = Pcb.ScaleX = Pcb.ScaleY = 1.0f;

    // The mouse, key and context-menu events use these handlers, so they are made before the
    // window can get any.
    mPointer = mHost.pointerFor(*this);
    mKeys = mHost.keysFor(*this);
    mInfoPanel = mHost.infoPanelFor(*this);
}

TMDIChild::~TMDIChild() {
    // What the window's parts do as they go is no news to anyone listening.
    blockSignals(true);
}

QSize TMDIChild::boxSize() const {
    return ScrollBox1->size();
}

QSize TMDIChild::visibleSize() const {
    return ScrollBox1->viewport()->size();
}

int TMDIChild::scrollX() const {
    return ScrollBox1->horizontalScrollBar()->value();
}

int TMDIChild::scrollY() const {
    return ScrollBox1->verticalScrollBar()->value();
}

void TMDIChild::scrollTo(int x, int y) {
    ScrollBox1->horizontalScrollBar()->setValue(x);
    ScrollBox1->verticalScrollBar()->setValue(y);
}

bool TMDIChild::scrollIntoView(QPoint p, int margin) {
    const QRect shown(QPoint(scrollX(), scrollY()), visibleSize());
    if (shown.adjusted(margin, margin, -margin, -margin).contains(p))
        return false;
    // The scroll bars keep the view on the surface, so a point near its edge ends up off centre.
    scrollTo(p.x() - shown.width() / 2, p.y() - shown.height() / 2);
    return true;
}

// Only the bounds are worked out again; nothing is redrawn.
void TMDIChild::setRotation(std::int32_t rotation) {
    Pcb.Rotation = rotation;
    SetViewBounds(Pcb, mHost.board());
}

void TMDIChild::FormActivate() {
    mHost.windowActivated(*this);
    setWindowTitle(QStringLiteral("Layer %1     %2")
                       .arg(Pcb.Layer)
                       .arg(QFileInfo(mHost.board().NeuFileName).fileName()));
    // Cleared here; FormDeactivate does nothing while it is set.
    mHost.state().CloseGuard = false;
}

// Unlike FormActivate's caption, this one carries the full layout path and the BOM file name.
QString TMDIChild::redrawCaption() const {
    return QStringLiteral("Layer %1     %2    %3")
        .arg(Pcb.Layer)
        .arg(mHost.board().NeuFileName, mHost.board().BomFileName);
}

bool TMDIChild::sizeSurface() {
    const QSize size = SurfaceSize(Pcb, boxSize());
    if (!Pcb1->resizeSurface(size))
        return false;
    // Width and Height change only when the surface took the new size.
    Pcb.Width = size.width();
    Pcb.Height = size.height();
    return true;
}

void TMDIChild::redraw() {
    setWindowTitle(redrawCaption());
    SetViewBounds(Pcb, mHost.board());
    FitScale(Pcb, boxSize());
    // The size the tiles really have, which can differ from the one FitScale asked for when
    // resizeSurface refused it.
    Pcb.Width = Pcb1->tiles().size().width();
    Pcb.Height = Pcb1->tiles().size().height();
    // The picture is drawn tile by tile as it shows; the redraw itself only begins it.
    if (!Pcb1->tiles().image().isNull() &&
        !Pcb1->tiles().redraw(mHost.board(), Pcb, mHost.drawOptions(*this)))
        CompInfoPanel->hide();
    // The new picture shows no measuring rectangle.
    MeasureRect = {};
    Measuring = false;
    Pcb1->update();
}

void TMDIChild::paintOver(const std::function<void(BoardPainter&)>& draw) {
    // Only a picture already drawn, of a board with an outline, is painted over; only the touched
    // rectangle repaints.
    if (!Pcb1->tiles().drawn() || mHost.board().BoardOutline.empty())
        return;
    const QRect touched = Pcb1->tiles().paintOver(Pcb, mHost.drawOptions(*this), draw);
    if (!touched.isEmpty())
        Pcb1->update(touched);
}

bool TMDIChild::Zoom(float factor) {
    // Held for the whole call, so the scrolling below emits no scrolled().
    QScopedValueRollback settingView(mSettingView, true);
    mRedrawsHeld = false;
    Pcb.Zoom = factor;
    scrollTo(0, 0);
    const Qt::ScrollBarPolicy policy =
        factor == 1.0f ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    ScrollBox1->setHorizontalScrollBarPolicy(policy);
    ScrollBox1->setVerticalScrollBarPolicy(policy);
    SetViewBounds(Pcb, mHost.board());
    FitScale(Pcb, boxSize());
    // A surface too large for memory makes the host zoom back out, and the zoom fails.
    if (!sizeSurface()) {
        mHost.ZoomOutClick();
        return false;
    }
    setWindowTitle(QStringLiteral("Layer %1   %2    %3")
                       .arg(Pcb.Layer)
                       .arg(mHost.board().NeuFileName, mHost.board().BomFileName));
    redraw();
    mHost.state().ZoomDone = true;
    // Cleared before viewChanged, so scrolling that listeners cause emits scrolled() as usual.
    mSettingView = false;
    emit viewChanged();
    return true;
}

void TMDIChild::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // FormResize needs the surface; resizes before it exists are passed over.
    if (Pcb1)
        FormResize();
}

void TMDIChild::FormResize() {
    QScopedValueRollback settingView(mSettingView, true);
    int x = scrollX();
    int y = scrollY();
    scrollTo(0, 0);
    const QSize box = boxSize();
    // The old scroll position is kept where it still fits: a surface 1,000 wide in a 400-wide box
    // moves x from 700 to 600.
    if (Pcb1->width() < x + box.width())
        x = Pcb1->width() - box.width();
    if (Pcb1->height() < y + box.height())
        y = Pcb1->height() - box.height();
    FitScale(Pcb, box);
    if (!sizeSurface()) {
        mHost.ZoomOutClick();
        return;
    }
    // While redraws are held the new size takes effect without a new picture; Zoom clears the
    // hold.
    if (!mRedrawsHeld)
        redraw();
    scrollTo(std::max(0, x), std::max(0, y));
    mSettingView = false;
    emit viewChanged();
}

bool TMDIChild::eventFilter(QObject* watched, QEvent* event) {
    // The scroll box would scroll with the wheel where the surface does not cover it.
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Wheel) {
        wheelTurned(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMDIChild::wheelEvent(QWheelEvent* event) {
    wheelTurned(event);
}

void TMDIChild::wheelTurned(QWheelEvent* event) {
    event->accept();
    // Accepted either way so it goes no further; it acts only in the host's active board window
    // while the program is active.
    if (!QApplication::activeWindow() || mHost.activeBoardWindow() != this)
        return;
    // Whole notches act; a wheel that reports parts of a notch acts once a notch has gathered.
    mWheelRest += event->angleDelta().y();
    while (mWheelRest <= -120) {
        mWheelRest += 120;
        wheelNotch(true);
    }
    while (mWheelRest >= 120) {
        mWheelRest -= 120;
        wheelNotch(false);
    }
}

void TMDIChild::wheelNotch(bool towardsUser) {
    // With left Ctrl down a notch steps layers instead, +1 towards the user.
    if (mHost.leftCtrlDown()) {
        mHost.stepLayer(towardsUser ? 1 : -1);
        return;
    }
    if (towardsUser) {
        mHost.setZoomInMode(true);
        // Zooming in goes through the pointer handler in zoom-in mode, at the last pointer
        // position.
        Pcb1MouseDown(LastMouseX, LastMouseY, Qt::NoButton, Qt::NoModifier);
    } else {
        mHost.ZoomOutClick();
    }
}

void TMDIChild::Pcb1MouseMove(int x, int y, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) {
    mPointer->Pcb1MouseMove(x, y, buttons, modifiers);
    emit pointerMoved(QPoint(x, y));
}

void TMDIChild::Pcb1MouseDown(int x, int y, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) {
    mPointer->Pcb1MouseDown(x, y, buttons, modifiers);
}

void TMDIChild::keyPressEvent(QKeyEvent* event) {
    // The key first, then each character it typed.
    mKeys->FormKeyDown(event->key());
    for (const QChar c : event->text())
        mKeys->FormKeyPress(c);
}

void TMDIChild::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats as releases and presses on some systems; only the last release counts.
    if (!event->isAutoRepeat())
        mKeys->FormKeyUp(event->key());
}

void TMDIChild::contextMenuEvent(QContextMenuEvent* event) {
    mInfoPanel->PopupMenu1().popup(event->globalPos());
}

// --- layers and life cycle ---

void TMDIChild::redrawonelayer(Index layerIndex) {
    paintOver([layerIndex](BoardPainter& painter) { painter.redrawOneLayer(layerIndex); });
}

void TMDIChild::redrawKeepingMeasure() {
    const bool measuring = Measuring;
    TMeasureRect rect = MeasureRect;
    redraw();
    Measuring = measuring;
    MeasureRect = rect;
    // When the flip state differs from the one the rectangle was taken in, its Y values are
    // mirrored in the surface height: 200 becomes 800 in a surface 1,000 high.
    const bool unflipped = Pcb.NoFlip != 0 || Pcb.Layer != mHost.board().LayerCount;
    if (unflipped != MeasureUnflipped) {
        MeasureRect.StartY = Pcb.Height - rect.StartY;
        MeasureRect.EndY = Pcb.Height - rect.EndY;
        MeasureUnflipped = unflipped;
    }
    if (Measuring)
        paintOver([this](BoardPainter& painter) {
            painter.DrawRectangle(QPoint(MeasureRect.StartX, MeasureRect.StartY),
                                  QPoint(MeasureRect.EndX, MeasureRect.EndY), kStyleRubberBand);
        });
}

void TMDIChild::FormDeactivate() {
    ProgramState& state = mHost.state();
    // While CloseGuard is set the marks stay as they are.
    if (state.CloseGuard)
        return;
    const Board& board = mHost.board();
    const auto onThisLayer = [&](Index pin) -> const TPinPoint* {
        // A pin that is kNone or out of range, or does not reach this window's layer, is passed
        // over and its state kept.
        if (pin < 0 || static_cast<std::size_t>(pin) >= board.PinStore.size())
            return nullptr;
        const TPinPoint& p = board.PinStore[static_cast<std::size_t>(pin)];
        return p.FirstLayer <= Pcb.Layer && Pcb.Layer <= p.LastLayer ? &p : nullptr;
    };
    // A pin on this layer is drawn again in its mark's style and its state set to kNone.
    if (const TPinPoint* marked = onThisLayer(state.MarkedHoverPin)) {
        paintOver([&](BoardPainter& painter) { painter.DrawPinMark(*marked, kStylePinMark); });
        state.MarkedHoverPin = kNone;
    }
    if (const TPinPoint* partPin = onThisLayer(state.HighlightedPartPin)) {
        paintOver([&](BoardPainter& painter) {
            painter.DrawComponent(partPin->PartIndex, kStyleComponent);
        });
        state.HighlightedPartPin = kNone;
    }
    CompInfoPanel->hide();
    if (mHost.leftCtrlDown())
        CtrlKeyUp();
}

void TMDIChild::flipKeepingPoint(bool noFlip) {
    const std::uint8_t flag = noFlip ? 1 : 0;
    if (Pcb.NoFlip == flag)
        return;
    // The board point under the pointer (or the view's centre when the pointer is outside) is
    // found before the flag changes.
    const bool mirroredBefore = Pcb.mirrored();
    const QRect shown(QPoint(scrollX(), scrollY()), visibleSize());
    const QPoint pointer(LastMouseX, LastMouseY);
    const bool atPointer = shown.contains(pointer);
    const QPoint at = atPointer ? pointer : shown.center();
    const PointF p = surfaceToBoard(Pcb, QPointF(at));
    Pcb.NoFlip = flag;
    // Only a change in mirroring moves the picture; then the view scrolls so that point stays at
    // the same place on screen.
    if (Pcb.mirrored() == mirroredBefore || Pcb.Height <= 0)
        return;
    const QPoint onScreen = at - shown.topLeft();
    const QPoint kept = scrollKeeping(Pcb, p, onScreen, visibleSize());
    scrollTo(kept.x(), kept.y());
    if (atPointer) {
        // The pointer's surface position follows the new scroll, so it still names the same board
        // point.
        LastMouseX = scrollX() + onScreen.x();
        LastMouseY = scrollY() + onScreen.y();
    }
}

void TMDIChild::CtrlKeyUp() {
    if (TempNoFlip) {
        flipKeepingPoint(false);
        mHost.releaseFlipCheckBox();
        // The box is unticked quietly, so that it acts on no other window: this one shows its
        // mirrored bottom layer again itself.
        if (Pcb.Layer == mHost.board().LayerCount)
            redraw();
    }
    // Cleared whether or not a temporary flip was in force.
    TempNoFlip = false;
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    // A temporary flip held by left Ctrl is undone before the window closes.
    if (mHost.leftCtrlDown())
        CtrlKeyUp();
    QWidget::closeEvent(event);
}

} // namespace parvix
