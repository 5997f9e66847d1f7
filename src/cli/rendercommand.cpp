/*
 * Turns a loaded board and the parsed render options into a PNG, PDF or SVG file. writeRender
 * builds the window's view (TPcb) for the layer, ticks the requested graphic layers in the board
 * and derives DrawOptions. It then either makes a raster image, whole or from tiles, or fits the
 * view and paints straight onto a PDF or SVG device. --side-by-side takes its own path, building
 * two views at one scale and joining them. Every path runs the full redraw first and draws the
 * --net and --find overlays after it, and writes through QSaveFile, so the target is replaced only
 * by a successful commit.
 */
#include "rendercommand.h"

#include "core/errors.h"
#include "core/model/text.h"
#include "core/query/find.h"
#include "core/query/nethighlight.h"
#include "core/render/boardpainter.h"
#include "core/render/cullindex.h"
#include "core/render/findnetdraw.h"
#include "core/render/layerimage.h"
#include "core/render/tiles.h"
#include "core/render/viewgeometry.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace parvix::cli {

namespace {

/// Every target is drawn in pixels of 1/96 inch, the screen's, so that fonts measure alike.
constexpr int kPixelsPerInch = 96;

// Maps the command's flags onto the window's draw options: pads count only while pins are shown,
// so --pads with --no-pins draws no pads, and values are never ticked on a board that hides them,
// whatever --values says.
DrawOptions drawOptionsOf(const Board& board, const RenderArgs& a) {
    DrawOptions o;
    o.ShowPins = a.pins;
    o.ShowPads = a.pins && a.pads;
    o.ShowVias = a.vias;
    o.ShowWires = a.wires;
    o.WiresTicked = a.wires;
    // The additional-layers panel is active on every render, as in a freshly opened window.
    o.LayerPanelActive = true;
    o.Lowlight = a.lowlight;
    o.ValuesTicked = a.values && !board.ValuesHidden;
    return o;
}

// Marks each named graphic layer as shown in the board's own layer list, so the change stays on
// the board after the call; the first unknown name throws, leaving the names before it already
// ticked.
void tickLayers(Board& board, const QStringList& names) {
    for (const QString& name : names) {
        const Index i = board.LayerList.indexOf(fromQString(name));
        if (i == kNone)
            throw Error(QStringLiteral("The board has no graphic layer named \"%1\"").arg(name));
        board.LayerList[i].Shown = 1;
    }
}

// Always throws; callers pass the size that could not be made, already multiplied by the ratio
// where one applies.
[[noreturn]] void tooLarge(QSize size) {
    throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large to make")
                    .arg(size.width())
                    .arg(size.height()));
}

// Until commit succeeds QSaveFile writes to a temporary file, so any failure before this leaves an
// existing output untouched.
void commit(QSaveFile& file) {
    if (!file.commit())
        throw FileError(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()),
            file.fileName());
}

void openOutput(QSaveFile& file) {
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()),
            file.fileName());
}

/// What "Draw Net" and "Find Pin/Part" draw over the layer for the --net and --find texts.
void drawCommands(BoardPainter& painter, const RenderArgs& a) {
    const Board& board = painter.board();
    // The net highlight is drawn before the find result, so the find marks land on top; it takes
    // the same pin, pad and via ticks as the layer, and the --find text (empty without --find) as
    // the pin drop-down's text.
    if (a.net) {
        NetHighlight h;
        h.Nets = netsNamed(board, normalisedName(fromQString(*a.net)));
        h.LookThrough = a.lookThrough;
        h.PinsTicked = a.pins;
        h.PadsTicked = a.pins && a.pads;
        h.ViasTicked = a.vias;
        h.SavedPin = fromQString(a.find.value_or(QString()));
        drawNetHighlight(painter, h);
    }
    if (a.find)
        drawFindResult(painter, findByName(board, fromQString(*a.find)), kNone, kNone);
}

/// Runs the full redraw and the commands on a painter over `device` (begun here).
void drawOn(QPaintDevice& device, const Board& board, const TPcb& pcb, const DrawOptions& o,
            const RenderArgs& a) {
    // The painter is begun explicitly so a device that cannot be painted on becomes an Error
    // instead of an empty file.
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Cannot draw the picture"));
    {
        // The BoardPainter lives in its own block so it is gone before painter.end() finishes the
        // device.
        BoardPainter layer(painter, board, pcb, o);
        layer.redraw();
        drawCommands(layer, a);
    }
    painter.end();
}

/// The picture drawn whole, as the reference drawing does it, at args.ratio device pixels per
/// surface pixel; null when too large.
QImage wholeImage(const Board& board, TPcb& pcb, const DrawOptions& options, const RenderArgs& a) {
    QImage image;
    // At ratio 1 renderLayerImage makes the picture; otherwise the view is fitted and an image of
    // size times ratio is drawn with that device-pixel ratio, e.g. a 1000 by 700 surface at ratio
    // 2 gives a 2000 by 1400 image.
    if (a.ratio == 1) {
        image = renderLayerImage(board, pcb, a.windowSize, options);
    } else {
        // fitView changes pcb to fit the window and returns its surface size, which is why the
        // view is taken by non-const reference.
        const QSize size = fitView(pcb, board, a.windowSize);
        if (size.isEmpty())
            return QImage();
        image = QImage(size * a.ratio, QImage::Format_RGB32);
        // A null image here means the pixels could not be allocated; it reaches the caller, which
        // reports the picture as too large.
        if (image.isNull())
            return image;
        image.setDevicePixelRatio(a.ratio);
        QPainter painter(&image);
        BoardPainter(painter, board, pcb, options).redraw();
    }
    // The overlays go on in a second pass over the finished image, only when --net or --find asks
    // for them.
    if (!image.isNull() && (a.net || a.find)) {
        QPainter painter(&image);
        BoardPainter over(painter, board, pcb, options);
        drawCommands(over, a);
    }
    return image;
}

/// The picture as a board window's tiles make it: the redraw begun, the commands drawn over it,
/// every tile made through the board's cull index and the tiles put together.
QImage tiledImage(const Board& board, TPcb& pcb, const DrawOptions& options, const RenderArgs& a) {
    // The same fitted size as wholeImage, but TiledSurface makes its own redraw; a size it cannot
    // hold at this ratio gives a null image.
    const QSize size = fitView(pcb, board, a.windowSize);
    TiledSurface tiles;
    if (size.isEmpty() || !tiles.resize(size, a.ratio))
        return QImage();
    tiles.redraw(board, pcb, options);
    if (a.net || a.find)
        tiles.paintOver(pcb, options, [&](BoardPainter& over) { drawCommands(over, a); });
    // The cull index is built from the board only for composing the tiles, after drawing and
    // overlays are done.
    const CullIndex index(board);
    return tiles.composed(&index);
}

/// The pixels between the two pictures side by side, and their colour.
constexpr int kSideGap = 8;
const QColor kGapColour(128, 128, 128);

/// The views of the two sides: the same rotation, zoom and window size, so one scale.
struct Sides {
    TPcb left;
    TPcb right;
    QSize size; ///< both pictures and the gap

    // The right picture starts after the left's width plus the gap, e.g. a left picture 900 wide
    // puts it at x = 908.
    QRect rightRect() const { return QRect(left.Width + kSideGap, 0, right.Width, right.Height); }
    // The gap spans the full combined height, so it also runs beside the taller picture.
    QRect gapRect() const { return QRect(left.Width, 0, kSideGap, size.height()); }
};

Sides sidesOf(const Board& board, const RenderArgs& args) {
    // Without --layers the pair is layer 1 and the board's last layer, LayerCount.
    const auto layers = args.sideLayers.value_or(std::make_pair(1, board.LayerCount));
    // Each side copies the view options, changes only the layer and applies colour and designators
    // as writeRender does for one layer, so both share rotation, zoom and window size and so one
    // scale.
    const auto side = [&](std::int32_t layer) {
        ViewArgs view = args;
        view.layer = layer;
        TPcb pcb = viewOf(board, view);
        pcb.BlackWhite = args.blackWhite ? 1 : 0;
        pcb.ShowDesig = (args.desig || args.values) ? 1 : 0;
        fitView(pcb, board, args.windowSize);
        return pcb;
    };
    Sides s{side(layers.first), side(layers.second), QSize()};
    // Width adds both pictures and the gap, height is the taller one: 900 by 600 and 900 by 650
    // give 1808 by 650.
    s.size =
        QSize(s.left.Width + kSideGap + s.right.Width, std::max(s.left.Height, s.right.Height));
    // A side with no width, or no height at all, could not be fitted and is reported as too large.
    if (s.left.Width <= 0 || s.right.Width <= 0 || s.size.height() <= 0)
        tooLarge(s.size);
    return s;
}

/// Both pictures on a painter over a vector device, each through its own translation.
void drawSides(QPainter& painter, const Board& board, const Sides& sides, const DrawOptions& o,
               const RenderArgs& a) {
    // White covers the whole page first so the area under a shorter picture stays white; the grey
    // gap goes over it.
    painter.fillRect(QRect(QPoint(0, 0), sides.size), Qt::white);
    painter.fillRect(sides.gapRect(), kGapColour);
    for (const auto& [pcb, at] : {std::make_pair(&sides.left, QPoint(0, 0)),
                                  std::make_pair(&sides.right, sides.rightRect().topLeft())}) {
        // save and restore keep one side's translation and clip from reaching the next; the clip
        // keeps each side off the gap and the other picture.
        painter.save();
        painter.translate(at);
        painter.setClipRect(QRect(0, 0, pcb->Width, pcb->Height));
        BoardPainter layer(painter, board, *pcb, o);
        layer.redraw();
        drawCommands(layer, a);
        painter.restore();
    }
}

QSize writeSideBySide(const Board& board, const RenderArgs& args, const DrawOptions& options) {
    Sides sides = sidesOf(board, args);
    QSaveFile file(args.output);
    if (args.format == RenderFormat::Png) {
        // Each picture as a single one is drawn, then the two put together.
        QImage left = wholeImage(board, sides.left, options, args);
        QImage right = wholeImage(board, sides.right, options, args);
        QImage image(sides.size * args.ratio, QImage::Format_RGB32);
        // Both pictures and the joined image must exist before the file is opened, so a failure
        // here writes nothing.
        if (left.isNull() || right.isNull() || image.isNull())
            tooLarge(sides.size * args.ratio);
        // With the device-pixel ratio set, the gap and the positions below are given in surface
        // pixels and the painter scales them.
        image.setDevicePixelRatio(args.ratio);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.fillRect(sides.gapRect(), kGapColour);
            painter.drawImage(QPoint(0, 0), left);
            painter.drawImage(sides.rightRect().topLeft(), right);
        }
        openOutput(file);
        if (!image.save(&file, "PNG"))
            throw FileError(QStringLiteral("Cannot write %1").arg(args.output), args.output);
        commit(file);
        return image.size();
    }
    openOutput(file);
    const QString title =
        QStringLiteral("Layers %1 and %2").arg(sides.left.Layer).arg(sides.right.Layer);
    QPainter painter;
    const auto begin = [&](QPaintDevice& device) {
        if (!painter.begin(&device))
            throw Error(QStringLiteral("Cannot draw the picture"));
    };
    if (args.format == RenderFormat::Pdf) {
        QPdfWriter pdf(&file);
        pdf.setResolution(kPixelsPerInch);
        pdf.setCreator(QStringLiteral("parvix-cli"));
        pdf.setTitle(title);
        // The page in inches is the surface size over 96, with no margins, so one surface pixel is
        // one PDF pixel: 1808 by 650 gives about 18.83 by 6.77 inches.
        const QSizeF inches(static_cast<double>(sides.size.width()) / kPixelsPerInch,
                            static_cast<double>(sides.size.height()) / kPixelsPerInch);
        pdf.setPageLayout(
            QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        begin(pdf);
        drawSides(painter, board, sides, options, args);
        // The painter is ended before commit so the PDF is complete in the file when it replaces
        // the target.
        painter.end();
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(kPixelsPerInch);
        svg.setSize(sides.size);
        svg.setViewBox(QRect(QPoint(0, 0), sides.size));
        svg.setTitle(title);
        begin(svg);
        drawSides(painter, board, sides, options, args);
        painter.end();
    }
    commit(file);
    return sides.size;
}

} // namespace

QSize writeRender(Board& board, const RenderArgs& args) {
    // Side by side ticks the layers and builds options here, since sidesOf makes its own two
    // views.
    if (args.sideBySide) {
        tickLayers(board, args.showLayers);
        return writeSideBySide(board, args, drawOptionsOf(board, args));
    }
    // viewOf throws for a missing layer before any graphic layer is ticked or any file opened.
    TPcb pcb = viewOf(board, args);
    pcb.BlackWhite = args.blackWhite ? 1 : 0;
    pcb.ShowDesig = (args.desig || args.values) ? 1 : 0;
    tickLayers(board, args.showLayers);
    const DrawOptions options = drawOptionsOf(board, args);

    if (args.format == RenderFormat::Png) {
        QImage image = args.tiled ? tiledImage(board, pcb, options, args)
                                  : wholeImage(board, pcb, options, args);
        if (image.isNull())
            tooLarge(QSize(pcb.Width, pcb.Height) * args.ratio);
        QSaveFile file(args.output);
        openOutput(file);
        if (!image.save(&file, "PNG"))
            throw FileError(QStringLiteral("Cannot write %1").arg(args.output), args.output);
        commit(file);
        return image.size();
    }

    // The vector path fits the view itself, as no image function has done it; the fitted size
    // becomes the page and the returned size.
    const QSize size = fitView(pcb, board, args.windowSize);
    if (size.isEmpty())
        tooLarge(size);
    QSaveFile file(args.output);
    openOutput(file);
    if (args.format == RenderFormat::Pdf) {
        QPdfWriter pdf(&file);
        pdf.setResolution(kPixelsPerInch);
        pdf.setCreator(QStringLiteral("parvix-cli"));
        pdf.setTitle(QStringLiteral("Layer %1").arg(args.layer));
        const QSizeF inches(static_cast<double>(size.width()) / kPixelsPerInch,
                            static_cast<double>(size.height()) / kPixelsPerInch);
        pdf.setPageLayout(
            QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        drawOn(pdf, board, pcb, options, args);
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setResolution(kPixelsPerInch);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Layer %1").arg(args.layer));
        drawOn(svg, board, pcb, options, args);
    }
    commit(file);
    return size;
}

} // namespace parvix::cli
