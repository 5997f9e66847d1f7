/*
 * Shows one PDF page at a time in a scroll area, working out the page's geometry from its point
 * size and the zoom. pageRect, pagePoint and viewportRect convert between viewport pixels and page
 * points, so marks, drags and double clicks all use page points. Every zoom change goes through
 * setZoom, which keeps the page point under an anchor in place. Fit modes recompute the zoom on
 * resize and page change through applyFit, which restores mFit after setZoom clears it. Painting
 * renders only a band around the visible part, cached by page, zoom and area, and draws the hit
 * marks and selection polygons above it.
 */
#include "schematicview.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPdfSelection>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace parvix {

// The three fills are translucent (alpha 110 and 80 of 255) so the page's drawing stays readable
// under them; only the current hit's frame is opaque.
const QColor SchematicView::kHitFill(255, 210, 0, 110);
const QColor SchematicView::kCurrentHitFill(255, 120, 0, 110);
const QColor SchematicView::kCurrentHitFrame(230, 0, 120);
const QColor SchematicView::kSelectionFill(40, 110, 255, 80);

namespace {

/// Screen pixels per page point at zoom 1 (96 dots per inch, 72 points per inch).
constexpr double kPixelsPerPoint = 96.0 / 72.0;
/// One zoom step multiplies or divides by this.
constexpr double kZoomStep = 1.25;

} // namespace

// The I-beam cursor goes with the drag-to-select handling below; strong focus lets the view
// receive Page Up/Down, Ctrl+Home/End, Ctrl+plus/minus and the copy key.
SchematicView::SchematicView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("SchematicView"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// mDocument is a QPointer, so a document deleted elsewhere reads as null here and the view behaves
// as if it had none.
int SchematicView::pageCount() const {
    return mDocument ? mDocument->pageCount() : 0;
}

// Marks and the cached image of an earlier document refer to its pages, so they are dropped;
// mImagePage = -1 keeps the old image from being drawn. fitWidth sets the zoom before the scroll
// bar is put back to the top. pageChanged is emitted even when mPage was already 0, so listeners
// resynchronise with the new document.
void SchematicView::setDocument(QPdfDocument* document) {
    mDocument = document;
    mPage = 0;
    mMarks.clear();
    mCurrent = -1;
    clearSelection();
    mImage = {};
    mImagePage = -1;
    fitWidth();
    verticalScrollBar()->setValue(0);
    emit pageChanged(mPage);
}

// With no pages the upper bound is max(0, -1) = 0, so every request becomes page 0; with 5 pages,
// setPage(7) shows page 4 and setPage(-1) page 0. Asking for the shown page returns early, keeping
// its scroll position and selection.
void SchematicView::setPage(int page) {
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == mPage)
        return;
    mPage = page;
    // A selection belongs to the page it was made on; its polygons would otherwise be drawn over
    // the new page.
    clearSelection();
    applyFit(); // pages may differ in size
    // Without an active fit applyFit returns at once, so this still sizes the scroll ranges for
    // the new page's dimensions.
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(mPage);
}

// Example: zoom 1.5 gives 1.5 × 96/72 = 2 viewport pixels per page point.
double SchematicView::scale() const {
    return mZoom * kPixelsPerPoint;
}

// An empty size when there is nothing to show; pageRect and updateScrollBars then work with zero
// width and height.
QSizeF SchematicView::pageSize() const {
    if (!mDocument || pageCount() == 0)
        return {};
    return mDocument->pagePointSize(mPage) * scale();
}

QRectF SchematicView::pageRect() const {
    // Depends on the current scroll values, so every mapping between viewport and page follows
    // scrolling. Example: a 400-pixel-wide page in a 600-pixel viewport fits (400 + 24 ≤ 600) and
    // gets x = 100; in a 300-pixel viewport x = 12 minus the scroll value.
    const QSizeF size = pageSize();
    const QSize port = viewport()->size();
    // A page narrower than the view stands in its middle; a wider one scrolls.
    const double x = size.width() + 2 * kMargin <= port.width()
                         ? (port.width() - size.width()) / 2.0
                         : kMargin - horizontalScrollBar()->value();
    const double y = size.height() + 2 * kMargin <= port.height()
                         ? (port.height() - size.height()) / 2.0
                         : kMargin - verticalScrollBar()->value();
    return {QPointF(x, y), size};
}

// Subtracts the page's top-left and divides by the scale; with scale 2 and the page at (100, 12),
// viewport point (300, 212) gives page point (100, 100). Points in the margin give negative or
// too-large coordinates.
QPointF SchematicView::pagePoint(QPointF viewportPoint) const {
    return (viewportPoint - pageRect().topLeft()) / scale();
}

// A zero-size rectangle maps a single point, which setZoom and the selection painting rely on.
QRectF SchematicView::viewportRect(const QRectF& pageRect_) const {
    const QPointF origin = pageRect().topLeft();
    return {origin + pageRect_.topLeft() * scale(), pageRect_.size() * scale()};
}

// The content is the page rounded up plus a margin on each side; the range is content minus
// viewport, floored at 0 so a page that fits does not scroll. Example: a page 1000.3 pixels tall
// is 1001 + 24 = 1025; in an 800-pixel viewport the vertical range is 0..225. A line step is a
// twentieth of the viewport but at least 20 pixels.
void SchematicView::updateScrollBars() {
    const QSizeF size = pageSize();
    const QSize port = viewport()->size();
    const int w = static_cast<int>(std::ceil(size.width())) + 2 * kMargin;
    const int h = static_cast<int>(std::ceil(size.height())) + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, w - port.width()));
    horizontalScrollBar()->setPageStep(port.width());
    verticalScrollBar()->setRange(0, std::max(0, h - port.height()));
    verticalScrollBar()->setPageStep(port.height());
    verticalScrollBar()->setSingleStep(std::max(20, port.height() / 20));
    horizontalScrollBar()->setSingleStep(std::max(20, port.width() / 20));
}

// Any zoom set from outside ends a fit mode; applyFit puts mFit back after calling this. Without a
// document only the number is stored, with no scrolling and no signal.
void SchematicView::setZoom(double zoom, std::optional<QPoint> anchor) {
    mFit = Fit::None;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (!mDocument || pageCount() == 0) {
        mZoom = zoom;
        return;
    }
    // The anchor's page point must be taken before mZoom changes, since pagePoint uses the current
    // scale.
    const QPointF at = anchor ? QPointF(*anchor) : QRectF(viewport()->rect()).center();
    const QPointF point = pagePoint(at);
    mZoom = zoom;
    // The ranges are resized before the bars are moved, so the new values are not clamped to the
    // old zoom's ranges.
    updateScrollBars();
    // The same page point under the anchor again.
    const QPointF now = viewportRect(QRectF(point, QSizeF())).topLeft();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(now.x() - at.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  static_cast<int>(std::lround(now.y() - at.y())));
    viewport()->update();
    emit zoomChanged(mZoom);
}

void SchematicView::zoomIn() {
    setZoom(mZoom * kZoomStep);
}

void SchematicView::zoomOut() {
    setZoom(mZoom / kZoomStep);
}

// Only the horizontal position goes back to the left edge; the vertical position is kept.
void SchematicView::fitWidth() {
    mFit = Fit::Width;
    applyFit();
    horizontalScrollBar()->setValue(0);
}

void SchematicView::fitPage() {
    mFit = Fit::Page;
    applyFit();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

// Returns without change when there is no document, no fit, or an empty page size, which would
// otherwise divide by zero.
void SchematicView::applyFit() {
    if (!mDocument || pageCount() == 0 || mFit == Fit::None)
        return;
    const QSizeF points = mDocument->pagePointSize(mPage);
    if (points.isEmpty())
        return;
    // setZoom sets mFit to None, so the fit is saved here and restored afterwards, keeping later
    // resizes refitting.
    const Fit fit = mFit;
    double zoom = mZoom;
    if (fit == Fit::Width) {
        // The vertical scroll bar takes its room once the page is taller than the view.
        const int bar =
            verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int width = viewport()->width() - 2 * kMargin - bar;
        zoom = std::max(1, width) / (points.width() * kPixelsPerPoint);
    } else {
        // The smaller of the width and height ratios makes both dimensions fit; max(1, …) keeps a
        // viewport smaller than its margins from giving a zero or negative zoom, and setZoom
        // clamps the result to kMinZoom..kMaxZoom.
        const QSize room = viewport()->size() - QSize(2 * kMargin, 2 * kMargin);
        zoom = std::min(std::max(1, room.width()) / points.width(),
                        std::max(1, room.height()) / points.height()) /
               kPixelsPerPoint;
    }
    setZoom(zoom);
    mFit = fit;
}

// Expects the rectangle's page to be shown already. Moves the bars by the distance between the
// rectangle's centre and the viewport's; the bars clamp, so near an edge the rectangle is only as
// central as the page allows.
void SchematicView::centreOn(const QRectF& rect) {
    const QPointF at = viewportRect(rect).center();
    const QPointF middle = QRectF(viewport()->rect()).center();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(at.x() - middle.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  static_cast<int>(std::lround(at.y() - middle.y())));
    viewport()->update();
}

// An out-of-range current, and any current when marks is empty, becomes -1, so no hit is drawn as
// current.
void SchematicView::setMarks(std::vector<PageMark> marks, int current) {
    mMarks = std::move(marks);
    mCurrent = current >= 0 && current < static_cast<int>(mMarks.size()) ? current : -1;
    viewport()->update();
}

QString SchematicView::selectedText() const {
    return mSelectedText;
}

// An invalid selection clears both text and polygons, so a drag over no text shows and copies
// nothing.
void SchematicView::selectBetween(QPointF from, QPointF to) {
    if (!mDocument || pageCount() == 0)
        return;
    const QPdfSelection selection = mDocument->getSelection(mPage, from, to);
    mSelectedText = selection.isValid() ? selection.text() : QString();
    mSelectionBounds = selection.isValid() ? selection.bounds() : QList<QPolygonF>();
    viewport()->update();
}

// Also ends a drag, so a mouse move after a page or document change does not select from a point
// of another page; mousePressEvent sets mDragStart only after calling this.
void SchematicView::clearSelection() {
    mSelectedText.clear();
    mSelectionBounds.clear();
    mDragStart.reset();
    viewport()->update();
}

// With nothing selected the clipboard is left as it was.
void SchematicView::copySelection() {
    if (!mSelectedText.isEmpty())
        QApplication::clipboard()->setText(mSelectedText);
}

void SchematicView::ensureRendered() {
    const QRectF page = pageRect();
    if (page.isEmpty())
        return;
    // What is visible, in page pixels.
    const QRect visible = QRectF(QRectF(viewport()->rect()).translated(-page.topLeft()))
                              .intersected(QRectF(QPointF(), page.size()))
                              .toAlignedRect();
    if (visible.isEmpty())
        return;
    // The cache is reused only for the same page, the exact same zoom value and an area that holds
    // all that is visible; any zoom change renders again.
    if (mImagePage == mPage && mImageZoom == mZoom && mImageArea.contains(visible))
        return;
    // Around what is visible, one view's size each way: scrolling a little renders nothing.
    const QSize port = viewport()->size();
    const QRect area = visible.adjusted(-port.width(), -port.height(), port.width(), port.height())
                           .intersected(QRect(QPoint(), page.size().toSize()));
    // Rendering at the device pixel ratio keeps the image sharp on dense screens, and
    // setDevicePixelRatio makes drawImage draw it at logical size. The scaled size is the whole
    // page's and the clip rectangle picks the area, so the image holds only that part at
    // whole-page scale.
    const qreal ratio = devicePixelRatioF();
    QPdfDocumentRenderOptions options;
    options.setScaledSize((page.size() * ratio).toSize());
    options.setScaledClipRect(
        QRect((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize()));
    mImage = mDocument->render(mPage, (QSizeF(area.size()) * ratio).toSize(), options);
    mImage.setDevicePixelRatio(ratio);
    mImagePage = mPage;
    mImageZoom = mZoom;
    mImageArea = area;
}

void SchematicView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!mDocument || pageCount() == 0)
        return;
    const QRectF page = pageRect();
    // The white fill stands for the page wherever the rendered image does not reach or rendering
    // returned nothing.
    painter.fillRect(page, Qt::white);
    ensureRendered();
    // The image's area is in page pixels, so its top-left is offset from the page's; an image of
    // another page is not drawn.
    if (!mImage.isNull() && mImagePage == mPage)
        painter.drawImage(page.topLeft() + QPointF(mImageArea.topLeft()), mImage);

    // Above the picture: the hits, the current one framed, then the selection.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < mMarks.size(); ++i) {
        const PageMark& mark = mMarks[i];
        if (mark.page != mPage)
            continue;
        const bool current = static_cast<int>(i) == mCurrent;
        for (const QRectF& r : mark.rects) {
            // Each rectangle grows one pixel each way so thin hits stay visible; the current hit's
            // frame lies one pixel further out than its fill.
            const QRectF on = viewportRect(r).adjusted(-1, -1, 1, 1);
            painter.fillRect(on, current ? kCurrentHitFill : kHitFill);
            if (current) {
                painter.setPen(QPen(kCurrentHitFrame, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(on.adjusted(-1, -1, 1, 1));
            }
        }
    }
    // A current hit leaves its frame pen set, so the pen is cleared before the selection is
    // filled.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSelectionFill);
    for (const QPolygonF& polygon : mSelectionBounds) {
        QPolygonF on;
        for (const QPointF& p : polygon)
            on << viewportRect(QRectF(p, QSizeF())).topLeft();
        painter.drawPolygon(on);
    }
}

// updateScrollBars runs first so the ranges follow the new size even when no fit is active; in a
// fit mode applyFit then recomputes the zoom.
void SchematicView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    applyFit();
}

// The page's position is derived from the scroll values in pageRect, so a repaint is all scrolling
// needs, instead of moving viewport pixels.
void SchematicView::scrollContentsBy(int, int) {
    viewport()->update();
}

void SchematicView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // One wheel notch is 120 units: two notches up give zoom × 1.25² = × 1.5625. Smaller
        // deltas, as from touchpads, give 0 steps and no zoom, but the event is still accepted so
        // it does not scroll.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            setZoom(mZoom * std::pow(kZoomStep, steps), event->position().toPoint());
        event->accept();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int dy = event->angleDelta().y();
    // Past the page's end the wheel goes on to the next page (and back before its top).
    if (dy < 0 && bar->value() == bar->maximum() && mPage + 1 < pageCount()) {
        setPage(mPage + 1);
        event->accept();
        return;
    }
    if (dy > 0 && bar->value() == bar->minimum() && mPage > 0) {
        setPage(mPage - 1);
        // setPage put the bar at the top, so it is moved to the bottom afterwards to show the
        // previous page's end.
        bar->setValue(bar->maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// Keys not handled here go to the scroll area's own handling, such as arrows scrolling. setPage
// clamps, so Page Down on the last page changes nothing; Ctrl with the '=' key also zooms in.
void SchematicView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        setPage(mPage + 1);
        return;
    case Qt::Key_PageUp:
        setPage(mPage - 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier) {
            setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setPage(pageCount() - 1);
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (event->modifiers() & Qt::ControlModifier) {
            zoomIn();
            return;
        }
        break;
    case Qt::Key_Minus:
        if (event->modifiers() & Qt::ControlModifier) {
            zoomOut();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Other buttons keep the scroll area's behaviour; a left press drops the old selection and records
// where the drag starts, in page points.
void SchematicView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    clearSelection();
    mDragStart = pagePoint(event->position());
}

void SchematicView::mouseMoveEvent(QMouseEvent* event) {
    if (mDragStart && (event->buttons() & Qt::LeftButton))
        selectBetween(*mDragStart, pagePoint(event->position()));
}

void SchematicView::mouseReleaseEvent(QMouseEvent* event) {
    if (mDragStart && event->button() == Qt::LeftButton) {
        const QPointF end = pagePoint(event->position());
        // A release within 2 viewport pixels (Manhattan) of the start does not select again; any
        // selection made by the moves stays. Example: at scale 2, a move of (0.5, 0.3) points is
        // 0.8 × 2 = 1.6 pixels, so it is skipped.
        if ((end - *mDragStart).manhattanLength() * scale() >= 2)
            selectBetween(*mDragStart, end);
        mDragStart.reset();
    }
}

// The emitted point is a page point and may lie in the margin outside the page.
void SchematicView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && mDocument && pageCount() > 0)
        emit doubleClicked(mPage, pagePoint(event->position()));
}

} // namespace parvix
