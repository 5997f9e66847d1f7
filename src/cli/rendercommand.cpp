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

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>
#include <iterator>

namespace parvix::cli {

const char* const kRenderUsage =
    "       parvix-cli render PATH [--layer N] [--rotation 0|90|180|270|optimal] [--zoom PERCENT]\n"
    "                  [--size WxH] [--bw] [--no-flip] [--no-pins] [--pads] [--vias] [--no-wires]\n"
    "                  [--desig] [--values] [--lowlight] [--show-layer CLASS-SUBCLASS]...\n"
    "                  [--net NAME [--look-through]] [--find NAME] [--tiled] [--ratio N]\n"
    "                  -o OUT.png|OUT.pdf|OUT.svg\n";

namespace {

/// Every target is drawn in pixels of 1/96 inch, the screen's, so that fonts measure alike.
constexpr int kPixelsPerInch = 96;

int intValue(const QString& option, const QString& text, int min, int max) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        throw RenderUsageError(QStringLiteral("%1 wants a whole number from %2 to %3, not \"%4\"")
                                   .arg(option)
                                   .arg(min)
                                   .arg(max)
                                   .arg(text)
                                   .toStdString());
    return v;
}

DrawOptions drawOptionsOf(const Board& board, const RenderArgs& a) {
    DrawOptions o;
    o.ShowPins = a.pins;
    o.ShowPads = a.pins && a.pads;
    o.ShowVias = a.vias;
    o.ShowWires = a.wires;
    o.WiresTicked = a.wires;
    o.LayerPanelActive = true;
    o.Lowlight = a.lowlight;
    o.ValuesTicked = a.values && !board.ValuesHidden;
    return o;
}

/// The view before it is fitted to the window.
TPcb viewOf(const Board& board, const ViewArgs& a) {
    if (a.layer < 1 || a.layer > board.LayerCount)
        throw Error(QStringLiteral("Layer %1 is not on this board, which has layers 1 to %2")
                        .arg(a.layer)
                        .arg(board.LayerCount));
    TPcb pcb;
    pcb.Layer = a.layer;
    pcb.Rotation = a.rotation ? *a.rotation : OptimalRotation(board);
    pcb.Zoom = static_cast<float>(a.zoomPercent) / 100.0f;
    pcb.NoFlip = a.noFlip ? 1 : 0;
    return pcb;
}

void tickLayers(Board& board, const QStringList& names) {
    for (const QString& name : names) {
        const Index i = board.LayerList.indexOf(fromQString(name));
        if (i == kNone)
            throw Error(QStringLiteral("The board has no graphic layer named \"%1\"").arg(name));
        board.LayerList[i].Shown = 1;
    }
}

[[noreturn]] void tooLarge(QSize size) {
    throw Error(QStringLiteral("The picture of %1 x %2 pixels is too large to make")
                    .arg(size.width())
                    .arg(size.height()));
}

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
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Cannot draw the picture"));
    {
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
    if (a.ratio == 1) {
        image = renderLayerImage(board, pcb, a.windowSize, options);
    } else {
        const QSize size = fitView(pcb, board, a.windowSize);
        if (size.isEmpty())
            return QImage();
        image = QImage(size * a.ratio, QImage::Format_RGB32);
        if (image.isNull())
            return image;
        image.setDevicePixelRatio(a.ratio);
        QPainter painter(&image);
        BoardPainter(painter, board, pcb, options).redraw();
    }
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
    const QSize size = fitView(pcb, board, a.windowSize);
    TiledSurface tiles;
    if (size.isEmpty() || !tiles.resize(size, a.ratio))
        return QImage();
    tiles.redraw(board, pcb, options);
    if (a.net || a.find)
        tiles.paintOver(pcb, options, [&](BoardPainter& over) { drawCommands(over, a); });
    const CullIndex index(board);
    return tiles.composed(&index);
}

/// The options without a value: each sets one setting.
struct Switch {
    const char* name;
    bool RenderArgs::*member;
    bool value;
};
constexpr Switch kSwitches[] = {{"--bw", &RenderArgs::blackWhite, true},
                                {"--no-pins", &RenderArgs::pins, false},
                                {"--pads", &RenderArgs::pads, true},
                                {"--vias", &RenderArgs::vias, true},
                                {"--no-wires", &RenderArgs::wires, false},
                                {"--desig", &RenderArgs::desig, true},
                                {"--values", &RenderArgs::values, true},
                                {"--lowlight", &RenderArgs::lowlight, true},
                                {"--look-through", &RenderArgs::lookThrough, true},
                                {"--tiled", &RenderArgs::tiled, true}};

} // namespace

bool takeViewOption(const QStringList& args, qsizetype& i, ViewArgs& view) {
    const QString& a = args[i];
    auto value = [&] { return optionValue(args, i); };
    if (a == "--layer") {
        view.layer = intValue(a, value(), 1, 999);
    } else if (a == "--rotation") {
        const QString v = value();
        if (v.compare("optimal", Qt::CaseInsensitive) == 0)
            view.rotation.reset();
        else if (v == "0" || v == "90" || v == "180" || v == "270")
            view.rotation = v.toInt();
        else
            throw RenderUsageError(
                ("--rotation wants 0, 90, 180, 270 or optimal, not \"" + v + "\"").toStdString());
    } else if (a == "--zoom") {
        view.zoomPercent = intValue(a, value(), 100, 600);
    } else if (a == "--size") {
        const QString v = value();
        static const QRegularExpression form(QStringLiteral("^(\\d+)[xX](\\d+)$"));
        const QRegularExpressionMatch m = form.match(v);
        if (!m.hasMatch())
            throw RenderUsageError(
                ("--size wants WxH, for example 1000x700, not \"" + v + "\"").toStdString());
        view.windowSize =
            QSize(intValue(a, m.captured(1), 1, 100000), intValue(a, m.captured(2), 1, 100000));
    } else if (a == "--no-flip") {
        view.noFlip = true;
    } else {
        return false;
    }
    return true;
}

TPcb fittedView(const Board& board, const ViewArgs& view) {
    TPcb pcb = viewOf(board, view);
    fitView(pcb, board, view.windowSize);
    return pcb;
}

RenderArgs parseRenderArgs(const QStringList& args) {
    RenderArgs r;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] { return optionValue(args, i); };
        if (takeViewOption(args, i, r))
            continue;
        if (const auto flag =
                std::find_if(std::begin(kSwitches), std::end(kSwitches),
                             [&](const Switch& sw) { return a == QLatin1String(sw.name); });
            flag != std::end(kSwitches)) {
            r.*(flag->member) = flag->value;
        } else if (a == "--show-layer") {
            r.showLayers << value();
        } else if (a == "--net") {
            r.net = value();
        } else if (a == "--find") {
            r.find = value();
        } else if (a == "--ratio") {
            r.ratio = intValue(a, value(), 1, 4);
        } else if (a == "-o") {
            r.output = value();
        } else if (a.startsWith("-")) {
            throw RenderUsageError(("unknown option " + a).toStdString());
        } else if (r.path.isEmpty()) {
            r.path = a;
        } else {
            throw RenderUsageError(("unexpected argument " + a).toStdString());
        }
    }
    if (r.path.isEmpty())
        throw RenderUsageError("missing PATH");
    if (r.lookThrough && !r.net)
        throw RenderUsageError("--look-through draws a net: it wants --net NAME");
    if (r.output.isEmpty())
        throw RenderUsageError("missing -o OUT.png|OUT.pdf|OUT.svg");
    const QString suffix = QFileInfo(r.output).suffix().toLower();
    if (suffix == "png")
        r.format = RenderFormat::Png;
    else if (suffix == "pdf")
        r.format = RenderFormat::Pdf;
    else if (suffix == "svg")
        r.format = RenderFormat::Svg;
    else
        throw RenderUsageError(
            ("-o wants a name ending in .png, .pdf or .svg, not \"" + r.output + "\"")
                .toStdString());
    if ((r.tiled || r.ratio != 1) && r.format != RenderFormat::Png)
        throw RenderUsageError("--tiled and --ratio draw pixels: they want -o OUT.png");
    return r;
}

QSize writeRender(Board& board, const RenderArgs& args) {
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
