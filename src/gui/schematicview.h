#pragma once

/// @brief One page of a PDF at a time, zoomed and scrolled, with the hits of a search marked and
/// a text selection drawn above the rendered page. The page is rendered by QPdfDocument (only the
/// part around what is visible, kept until the view leaves it); the page's geometry is this
/// view's own, so that a point of the viewport maps to a point of the page and back.
///
/// Page points are PDF points (1/72 inch) with the origin at the page's top-left corner, as
/// QPdfDocument's selections give them. Zoom 1.0 shows a page at its printed size on a screen of
/// 96 dots per inch.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>

#include <optional>
#include <vector>

class QPdfDocument;

namespace parvix {

/// A hit marked on a page: its rectangles in page points.
struct PageMark {
    int page = 0;
    QList<QRectF> rects;
};

class SchematicView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 8.0;
    /// The grey border around the page, in viewport pixels.
    static constexpr int kMargin = 12;
    /// Every hit on the shown page is filled with this (translucent) colour; the current hit is
    /// filled with kCurrentHitFill and framed with the solid kCurrentHitFrame.
    static const QColor kHitFill;
    static const QColor kCurrentHitFill;
    static const QColor kCurrentHitFrame;
    static const QColor kSelectionFill;

    explicit SchematicView(QWidget* parent = nullptr);

    /// The document shown (not owned; null shows nothing). Starts at its first page, fitting the
    /// page's width.
    void setDocument(QPdfDocument* document);
    QPdfDocument* document() const { return mDocument; }

    int page() const { return mPage; }
    int pageCount() const;
    /// Shows `page` (clamped to the document's pages) from its top.
    void setPage(int page);

    double zoom() const { return mZoom; }
    /// Sets the zoom (clamped to kMinZoom..kMaxZoom), keeping the page point under `anchor` (a
    /// viewport point; none: the viewport's centre) where it is.
    void setZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    void zoomIn();
    void zoomOut();
    /// The page's width fills the viewport, also as the view's size changes, until the zoom is
    /// set otherwise.
    void fitWidth();
    /// The whole page fits into the viewport, as fitWidth keeps it.
    void fitPage();

    /// Viewport pixels per page point.
    double scale() const;
    /// The page's rectangle in viewport pixels.
    QRectF pageRect() const;
    /// The page point under a viewport point (may lie outside the page).
    QPointF pagePoint(QPointF viewportPoint) const;
    /// A rectangle of page points in viewport pixels.
    QRectF viewportRect(const QRectF& pageRect) const;
    /// Scrolls so that a rectangle of page points of the shown page is in the middle of the view
    /// (as far as the page's edges allow).
    void centreOn(const QRectF& pageRect);

    /// The hits to mark; those on the shown page are drawn, `current` (an index into `marks`,
    /// -1: none) stands out.
    void setMarks(std::vector<PageMark> marks, int current);
    const std::vector<PageMark>& marks() const { return mMarks; }
    int currentMark() const { return mCurrent; }

    /// The text selected by dragging over the page (empty: none).
    QString selectedText() const;
    /// Selects the text between two page points of the shown page, as a drag from `from` to `to`.
    void selectBetween(QPointF from, QPointF to);
    void clearSelection();
    /// The selected text put on the clipboard (nothing when none is selected).
    void copySelection();

signals:
    void pageChanged(int page);
    void zoomChanged(double zoom);
    /// A double click on the page, at a point of it.
    void doubleClicked(int page, QPointF pagePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// The page's size in viewport pixels at the current zoom.
    QSizeF pageSize() const;
    void updateScrollBars();
    /// The rendered part of the page covers what is visible (rendered anew when it does not).
    void ensureRendered();

    enum class Fit { None, Width, Page };
    /// Sets the zoom for the fit without ending it.
    void applyFit();

    QPointer<QPdfDocument> mDocument;
    int mPage = 0;
    double mZoom = 1.0;
    Fit mFit = Fit::Width;
    std::vector<PageMark> mMarks;
    int mCurrent = -1;
    QString mSelectedText;
    QList<QPolygonF> mSelectionBounds; ///< page points
    std::optional<QPointF> mDragStart;

    // The rendered part: which page, at which zoom, which part of it (page pixels).
    QImage mImage;
    int mImagePage = -1;
    double mImageZoom = 0;
    QRect mImageArea;
};

} // namespace parvix
