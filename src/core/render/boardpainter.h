#pragma once

/// @brief Draws one copper layer of the board, its components and single markers on any
/// QPainter: a board window's surface image, a printer page, a PDF or SVG page.
///
/// Positions go through the view's PixelMap (viewgeometry.h); pens and brushes through the
/// drawing styles (drawstyle.h). Drawing follows the classic canvas rules the pictures were made
/// with: no antialiasing, a one-pixel line leaves out its end pixel, an ellipse or arc bounded by
/// two pixel corners lies within the columns and rows from the smaller corner up to, not
/// including, the larger one, wide pens have round ends.

#include "drawops.h"
#include "drawstyle.h"
#include "shapestamps.h"
#include "viewgeometry.h"

#include "core/model/board.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace parvix {

class BoardPainter;
class CullIndex;
struct BoardRect;

/// @brief The font sizes of the component texts on one view (one zoom, rotation and text choice),
/// kept by CompList index so that the parts of a picture drawn one after the other fit each text
/// once. Safe to share between threads drawing parts of the same picture.
class ComponentTextSizes {
public:
    explicit ComponentTextSizes(std::size_t count);
    /// The fitted size, or kUnknown.
    int get(Index index) const noexcept;
    void set(Index index, int size) noexcept;
    std::size_t size() const noexcept { return mCount; }
    static constexpr int kUnknown = -2;

private:
    std::unique_ptr<std::atomic<std::int8_t>[]> mSizes;
    std::size_t mCount;
};

/// @brief What a redraw takes from the board window and the main window besides the model and
/// the view state. The panel's ticks are the board's `TLayerInfo::Shown`, their colours
/// `TLayerInfo::Color`.
struct DrawOptions {
    // The board window's own toggles (its copies of "Pins", "Vias", "Pads", "Wires").
    bool ShowPins = true;
    bool ShowVias = false;
    bool ShowPads = false;
    bool ShowWires = true;

    // Main-window states.
    bool WiresTicked = true;      ///< the "Wires" check box
    bool LayerPanelActive = true; ///< the additional-layers panel is active (hidden or not)
    bool DrawNetDown = false;     ///< "Draw Net" held down: the net highlight is sticky
    bool Lowlight = false;        ///< every pen colour at three quarters
    bool ValuesTicked = false;    ///< "Values": components show their value instead

    /// The program's "part found last" (index into CompList); a full redraw sets it to -1.
    Index* FoundPart = nullptr;
    /// Draws the held net highlight over the layer picture, before the components, when
    /// DrawNetDown. It draws with the given painter's primitives and must not redraw.
    std::function<void(BoardPainter&)> DrawNet;
    /// Threads a full redraw of a big surface image is drawn on, in bands of rows; 0: one per
    /// processor. The picture is the same either way.
    int Threads = 0;
    /// The graphic layers' ticks and colours a picture was begun with, by LayerList position.
    /// When set, the painter reads them here instead of from the board, whose panel may have
    /// changed them since: a part of the picture drawn later matches the rest.
    std::shared_ptr<const std::vector<TLayerInfo>> Layers;
    /// The component text sizes of this view, fitted once for all the parts of a picture.
    std::shared_ptr<ComponentTextSizes> TextSizes;
    /// Stamps kept from one drawing to the next on this thread (the parts of a picture drawn
    /// one after the other meet the same figures); null: the painter keeps its own.
    ShapeStamps* Stamps = nullptr;
};

/// @brief The board painter of one drawing pass: made over a painter and the model, which must
/// outlive it, and copies of a window's view state and options (make a new one after a change;
/// it is cheap). It saves the painter's state when made and restores it when destroyed.
///
/// Styles are the numbered roles of drawstyle.h; every primitive sets its style itself, except
/// with style 11, which keeps the pen and brush of the previous call.
class BoardPainter {
public:
    /// The two pixel points a line or arc was drawn from: a line's end points, an arc's bounding
    /// corners.
    struct PixelPair {
        QPoint first;
        QPoint second;
    };

    BoardPainter(QPainter& painter, const Board& board, const TPcb& pcb,
                 const DrawOptions& options);
    ~BoardPainter();
    BoardPainter(const BoardPainter&) = delete;
    BoardPainter& operator=(const BoardPainter&) = delete;

    // --- the full picture ---

    /// The full redraw of the view's layer (the caller has fitted the view: fitView, or FitScale
    /// with the page while printing). Returns false, leaving a blank surface, when no board is
    /// loaded (the board outline is empty); the window then hides its component info panel.
    bool redraw();
    /// Draws one graphic layer (its LayerList index) over the current picture.
    void redrawOneLayer(Index layerIndex);
    /// The full redraw clipped to `area` (surface pixels), on a painter over the whole surface
    /// (a part of a picture drawn on an image of the part alone would not get the same pixels).
    /// Through `index`, when it was built for this board and the view is turned by a multiple
    /// of 90 degrees, only what can touch the area is visited, in the order of the full redraw;
    /// otherwise the whole walk is clipped. Returns false when no board is loaded.
    bool redrawArea(QRect area, const CullIndex* index);

    // --- recording ---

    /// From now on every primitive called on this painter (not those a primitive calls itself)
    /// is also appended to `list`, with what it needs to be drawn again; null stops recording.
    void record(DrawOpList* list) noexcept { mRecorder = list; }
    /// Draws a recorded primitive again with its own pen and arguments. The painter must have
    /// been made with the primitive's view (list.Views[op.View]).
    void replay(const DrawOp& op, const DrawOpList& list);

    // --- primitives ---

    /// Sets the pen and brush of a style (override colour 0: the style's own).
    const PenBrush& SetDrawStyle(int style, TColor overrideColor = 0);
    /// A straight element; pen width round(Width·Scale), 1 when below 1 or when the pen is dotted.
    PixelPair DrawLine(const TLinePoint& element, int style, TColor overrideColor = 0);
    /// An arc element, clockwise or not, mirrored with the view; pen width round(Width·Scale),
    /// at least 1.
    PixelPair DrawArc(const TLinePoint& element, int style, TColor overrideColor = 0);
    /// The elements of a line list on ticked graphic layers (layerFilter -1: all of them, else
    /// only that LayerList index), each in its layer's colour unless it is the shown copper layer
    /// with "Wires" ticked. Nothing while the panel is inactive.
    void DrawLayerLines(Index head, int style, Index layerFilter);
    /// The elements of a line list on the shown copper layer, when "Wires" is ticked.
    void DrawCopperLines(Index head, int style);
    /// A pin's pad: "CIRCLE" and "RECTANGLE" shapes, none for parts whose designator begins "SH".
    void DrawPad(const TPinPoint& pin, int style);
    /// A plus sign of 3 pixels each way at the pin.
    void DrawPinMark(const TPinPoint& pin, int style);
    /// A cross of 3 pixels each way at the via.
    void DrawViaMark(const TViaPoint& via, int style);
    /// The via's round pad on copper layer `layer`.
    void DrawViaCircle(const TViaPoint& via, int style, int layer);
    /// The board outline as one filled polygon.
    void DrawBoardFrame(int style);
    /// Fills the whole surface (pcb Width by Height) with the window colour, white.
    void ClearSurface();
    /// Component number `index` of CompList: its outline and, with ShowDesig, its designator or
    /// value fitted into the outline's box. Drawn only on the view of the component's side.
    void DrawComponent(Index index, int style);
    /// A rectangle with corners a and b in surface pixels, covering the columns and rows from
    /// the smaller corner up to, not including, the larger one; nothing when a and b are the same
    /// pixel. The measuring rectangle with style 12: drawn twice, it leaves the picture as it was.
    void DrawRectangle(QPoint a, QPoint b, int style);

    const PixelMap& pixels() const noexcept { return mMap; }
    QPainter& painter() noexcept { return mPainter; }
    const Board& board() const noexcept { return mBoard; }
    const TPcb& pcb() const noexcept { return mPcb; }
    const DrawOptions& options() const noexcept { return mOptions; }

private:
    /// The graphic layer of an element, or null when its index is out of range.
    const TLayerInfo* layerOf(const TLinePoint& element) const noexcept;
    void drawElement(const TLinePoint& element, int style, TColor overrideColor);
    /// DrawLayerLines(net's lines, style, -1) and DrawCopperLines(net's lines, style) for the
    /// full redraw, through the board's per-layer index instead of a walk over every element.
    void drawNetLayerLines(const NetLineIndex& index, std::size_t net, int style);
    void drawNetCopperLines(const NetLineIndex& index, std::size_t net, int style);
    /// Starts fetching the elements drawNetCopperLines will draw for nets first .. first+count.
    void prefetchCopperLines(const NetLineIndex& index, std::size_t first, std::size_t count) const;
    std::vector<Index> mMergeScratch;
    void applyPen();
    void applyPenAndBrush();
    /// During the full redraw, solid one-pixel lines in copy mode go straight into the surface
    /// image (mSurfacePixels) as the very pixels the painter would give them, clipped to the
    /// image, without a pen change. True when the current style allows it.
    bool writesDirectly() const noexcept;
    /// The full redraw on this painter alone.
    bool drawPicture();
    /// A pin's pad and mark as the full redraw draws them on the view's layer.
    void drawPin(const TPinPoint& pin);
    /// A via's circle (when `circles`) and mark as the full redraw draws them.
    void drawVia(const TViaPoint& via, bool circles);
    /// The held net's highlight over the picture, when "Draw Net" is down.
    void drawHeldNet();
    /// The full redraw through the index, of what can touch mArea.
    bool drawPictureCulled(const CullIndex& index);
    /// The board rectangle whose elements can touch mArea, `margin` pixels around it included;
    /// false when the view has no such rectangle (a rotation the index cannot follow).
    bool areaOnBoard(int margin, BoardRect& rect) const;
    /// Limits drawing to `area` (surface pixels): the clip, the direct writes, the texts.
    void beginArea(QRect area);
    void endArea();
    /// The full redraw clipped to the surface rows [rowBegin, rowEnd), on a surface image.
    void drawBand(int rowBegin, int rowEnd);
    /// How far a component's text can reach beyond its outline's box, in pixels.
    int textMargin() const noexcept;
    /// The graphic layers as the picture sees them (see DrawOptions::Layers), by LayerList
    /// position.
    const std::vector<TLayerInfo>& layerList() const noexcept {
        return mOptions.Layers ? *mOptions.Layers : mBoard.LayerList.values();
    }
    /// The graphic layer at a LayerList position as the picture sees it, or null when the
    /// position is out of range.
    const TLayerInfo* layerAt(Index position) const noexcept;
    bool anyLayerShown() const noexcept;
    static constexpr int kMaxBands = 4;
    static constexpr int kMinBandRows = 64;
    /// Below this many pixels (a 1600 x 1000 window's board up to about twice its size) a
    /// surface is drawn on one thread, and its texts fitted on a second one.
    static constexpr qint64 kMinBandedPixels = 4 << 20;
    /// Writes a horizontal or vertical line of at least one pixel's length; false, writing
    /// nothing, when it must go through the painter.
    bool writeStraightLine(QPoint a, QPoint b) noexcept;
    /// Writes a pin's plus sign (cross false) or a via's cross, the painter's two one-pixel
    /// lines; false, writing nothing, when they must go through the painter.
    bool writeMark(QPoint p, bool cross) noexcept;
    /// The ellipse of the box between two pixel corners with the current pen and brush.
    void drawEllipseBetween(QPoint a, QPoint b);
    /// True when the current figure may be written from a stamp: during the full redraw, solid
    /// pens in copy mode.
    bool stampsAllowed() const noexcept;
    /// Writes a figure from its stamp in the current pen and brush colours; false when the
    /// caller must draw it.
    bool stamp(const ShapeStamps::Key& key, QPoint corner, const ShapeStamps::DrawFigure& draw);
    /// Drawing only part of the surface (a band of a banded redraw, a tile).
    bool inBand() const noexcept { return mAreaLimited; }
    /// True when a figure of the current pen within these surface pixels leaves no pixel in the
    /// part of the surface this painter draws: it need not be drawn at all.
    bool outsideArea(int left, int top, int right, int bottom) const noexcept;
    /// A line through the painter; on a device of more pixels than surface pixels as the
    /// outline of its stroke filled, which clips to a part of the surface exactly as it covers
    /// the whole (a stroked line would not).
    void strokeLine(QPoint a, QPoint b);
    /// True for a pixel so far off that no surface has it (a point of the board far away, its
    /// pixel held at the ends of the pixel range).
    static bool farOff(QPoint p) noexcept;
    /// A figure within the box of two pixel corners: its pixels recorded as touched, and true
    /// when it can reach the part of the surface being drawn.
    bool touchFigure(QPoint a, QPoint b) noexcept;
    /// While recording: widens the bounds of the primitive being recorded by the pixels of a
    /// figure between these surface pixels, with the current pen's reach or `reach` around.
    void touch(int left, int top, int right, int bottom) noexcept;
    void touchWithin(int left, int top, int right, int bottom, std::int64_t reach) noexcept;
    /// Records the primitive called at the outermost level while it runs.
    class OpScope;
    friend class OpScope;
    /// `size`: the text's font size when already fitted, else -1.
    void drawText(const QString& text, QPoint centre, QPoint boxMin, QPoint boxMax, int size);
    /// Fits the texts of the components, in drawing order, on this thread and a second one.
    void fitComponentTextsAhead();
    /// Waits for the fitting and puts the sizes by CompList index into mTextSizes (-1: not
    /// fitted; empty when nothing was fitted ahead).
    void fittedTexts();
    int textWidth(const QString& text, int size);
    /// The component font and its metrics at a size, made once per painter.
    const QFont& fontAt(int size);
    const QFontMetrics& metricsAt(int size);

    QPainter& mPainter;
    const Board& mBoard;
    const TPcb mPcb;
    const DrawOptions mOptions;
    PixelMap mMap;
    /// The rotations of the last few angles of rectangular pads: a part's pads mostly share
    /// theirs, and the pads of a part of the picture come from a few parts at a time.
    std::array<Rotation, 4> mPadRotations{Rotation(0.0), Rotation(90.0), Rotation(180.0),
                                          Rotation(270.0)};
    std::size_t mNextPadRotation = 0;
    const Rotation& padRotation(std::int32_t angle);
    int mFontDpi;

    PenBrush mStyle;
    /// The styles of the table resolved so far, with the override colour each was resolved
    /// with (the black-and-white and lowlight states are the painter's own, fixed). Copying one
    /// kept here is much cheaper than taking a fresh one from the resolving function for each of
    /// the hundreds of thousands of figures of a redraw.
    struct ResolvedStyle {
        bool Valid = false;
        TColor OverrideColor = 0;
        PenBrush Style;
    };
    std::array<ResolvedStyle, kStyleCount> mResolvedStyles;
    /// What the QPainter currently holds; invalid at first.
    std::optional<PenBrush> mPenApplied;
    std::optional<PenBrush> mBrushApplied;
    std::array<std::optional<QFont>, 21> mFonts;
    std::array<std::unique_ptr<QFontMetrics>, 21> mMetrics;
    QPainterPath mArcPath;

    /// The surface image's pixels (32 bits each, row after row) when the painter writes its
    /// thin lines unchanged into them: an image on the raster engine, clipped to the whole image
    /// by this painter, untransformed and opaque. Null otherwise.
    QRgb* mSurfacePixels = nullptr;
    qsizetype mSurfaceStride = 0; ///< pixels from one row to the next
    int mSurfaceWidth = 0;
    int mSurfaceHeight = 0;
    /// The rows and columns the direct writes keep to: the part being drawn, else the whole
    /// image.
    int mRowBegin = 0;
    int mRowEnd = 0;
    int mColBegin = 0;
    int mColEnd = 0;
    /// The part of the surface being drawn (surface pixels), when not all of it.
    bool mAreaLimited = false;
    QRect mArea;
    /// Lines go through the painter as filled outlines (see strokeLine).
    bool mStrokeAsFill = false;
    /// Recording: where primitives go, how deep in primitives the painter is, and the pixels
    /// the primitive being recorded touched.
    DrawOpList* mRecorder = nullptr;
    int mDepth = 0;
    bool mTouchAll = false;
    QRect mTouched;
    /// Set during the full redraw (but not the held net's highlight): see writesDirectly().
    bool mWriteDirect = false;
    /// The arcs and ellipses of this redraw, by shape.
    ShapeStamps mStamps;

    /// The component texts' sizes being fitted beside the drawing (see fitComponentTextsAhead).
    struct TextFits;
    std::unique_ptr<TextFits> mTextFits;
    /// The text sizes by CompList index while the components are drawn; empty: fit each text.
    std::vector<std::int8_t> mTextSizes;

    /// The records of a run of nets' lists of one kind (pins or vias), in list order.
    struct ListWalk {
        std::vector<Index> Items;          ///< store positions, the nets' lists one after the other
        std::vector<std::uint32_t> Starts; ///< list k is Items[Starts[k]] .. Items[Starts[k + 1]]
        std::vector<Index> Cursors;        ///< each list's next record while walking
        std::vector<std::uint32_t> Active; ///< the lists not yet walked to their end
        std::vector<std::uint32_t> Slots;  ///< each list's next free place in Items
        std::vector<std::pair<std::uint32_t, Index>> Visits; ///< (list, record) as walked
        /// Walks the lists `head` of nets[0 .. count).
        template <class Record>
        void walk(const std::vector<Record>& store, const TNetPoint* nets, std::size_t count,
                  Index TNetPoint::*head);
    };
    ListWalk mPinWalk;
    ListWalk mViaWalk;
};

/// The component text font at size `size` (1..19, in points at `dpi`): "Arial", as a pixel size
/// so that images, PDF and SVG pages show the same picture.
QFont componentFont(int size, int dpi);

/// The text a component shows: its designator, or with values ticked its short value when it has
/// one.
QString componentText(const Board& board, Index index, bool valuesTicked);

/// The font sizes DrawComponent gives the texts of the components order[0 .. count), in that
/// order, on the view `pcb` with the component font at `dpi`: 0 or 1 for no text, -1 for a
/// component it does not draw on this view or without a box. Measures with fonts of its own, so
/// that threads may each fit a share of the components; widths once measured are kept.
void fitComponentTexts(const Board& board, const TPcb& pcb, bool valuesTicked, int dpi,
                       const Index* order, std::size_t count, std::int8_t* sizes);

/// Text widths measured for fitting are kept for later redraws (they never change); this forgets
/// them, so that the next redraw measures as the first one did.
void forgetComponentTextWidths();

/// The largest font size 1..19 whose text stays narrower than `span` pixels, found by growing
/// from 1 while the width is below the span (at most to 20) and stepping back once; 0 when even
/// size 1 does not fit. `widthAt(size)` measures the text.
int fitFontSize(int span, const std::function<int(int size)>& widthAt);

} // namespace parvix
