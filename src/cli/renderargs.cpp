/*
 * Parses the render command line and the view options that other commands share. takeViewOption
 * recognises one view option at args[i], checks it and stores it in a ViewArgs. For anything else
 * it returns false and leaves i untouched, so callers can try it first and fall back to their own
 * options. viewOf and fittedView turn a ViewArgs into a TPcb for a board. parseRenderArgs walks
 * the arguments once, then checks combinations and picks the output format from the file suffix.
 */
#include "renderargs.h"

#include "core/errors.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace parvix::cli {

const char* const kRenderUsage =
    "       parvix-cli render PATH [--layer N] [--rotation 0|90|180|270|optimal] [--zoom PERCENT]\n"
    "                  [--size WxH] [--bw] [--no-flip] [--no-pins] [--pads] [--vias] [--no-wires]\n"
    "                  [--desig] [--values] [--lowlight] [--show-layer CLASS-SUBCLASS]...\n"
    "                  [--net NAME [--look-through]] [--find NAME] [--tiled] [--ratio N]\n"
    "                  [--side-by-side [--layers A,B]] -o OUT.png|OUT.pdf|OUT.svg\n";

namespace {

// Both bounds are inclusive: for --zoom, 100 and 600 pass, while 99, 601 or "1e2" throw.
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
                                {"--tiled", &RenderArgs::tiled, true},
                                {"--side-by-side", &RenderArgs::sideBySide, true}};

} // namespace

TPcb viewOf(const Board& board, const ViewArgs& a) {
    // --layer is only checked against 1 to 999 when parsed; the board's real layer count is known
    // only here.
    if (a.layer < 1 || a.layer > board.LayerCount)
        throw Error(QStringLiteral("Layer %1 is not on this board, which has layers 1 to %2")
                        .arg(a.layer)
                        .arg(board.LayerCount));
    TPcb pcb;
    pcb.Layer = a.layer;
    pcb.Rotation = a.rotation ? *a.rotation : OptimalRotation(board);
    // A percentage becomes a factor: --zoom 250 gives 2.5.
    pcb.Zoom = static_cast<float>(a.zoomPercent) / 100.0f;
    pcb.NoFlip = a.noFlip ? 1 : 0;
    return pcb;
}

bool takeViewOption(const QStringList& args, qsizetype& i, ViewArgs& view) {
    const QString& a = args[i];
    // value() is called only in branches that matched, so an unknown option returns false with i
    // unchanged.
    auto value = [&] { return optionValue(args, i); };
    if (a == "--layer") {
        view.layer = intValue(a, value(), 1, 999);
    } else if (a == "--rotation") {
        const QString v = value();
        // "optimal" is matched without regard to case, but the angles only as exact text, so "090"
        // or "45" throws.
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
        // No spaces are allowed, and either x or X works: "1000x700" passes but "1000 x 700" does
        // not. Each side must then be 1 to 100000, so "0x700" throws.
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
    // fitView adjusts the view for the window size after viewOf has checked the layer and set
    // rotation and zoom.
    fitView(pcb, board, view.windowSize);
    return pcb;
}

RenderArgs parseRenderArgs(const QStringList& args) {
    RenderArgs r;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] { return optionValue(args, i); };
        // RenderArgs is handed straight to takeViewOption, so its view fields are filled there and
        // view options are matched before anything below.
        if (takeViewOption(args, i, r))
            continue;
        if (const auto flag =
                std::find_if(std::begin(kSwitches), std::end(kSwitches),
                             [&](const Switch& sw) { return a == QLatin1String(sw.name); });
            flag != std::end(kSwitches)) {
            // Writes the table's value into the member the pointer names; a repeated switch just
            // writes it again.
            r.*(flag->member) = flag->value;
        } else if (a == "--show-layer") {
            // --show-layer adds one entry per use, while --net, --find and -o keep only the last
            // value given.
            r.showLayers << value();
        } else if (a == "--net") {
            r.net = value();
        } else if (a == "--find") {
            r.find = value();
        } else if (a == "--layers") {
            const QString v = value();
            // Needs exactly two parts: "2,5" gives the pair (2, 5), while "2" or "1,2,3" throws.
            const QStringList two = v.split(QLatin1Char(','));
            if (two.size() != 2)
                throw RenderUsageError(
                    ("--layers wants two layers A,B, not \"" + v + "\"").toStdString());
            r.sideLayers = std::make_pair(intValue(a, two[0].trimmed(), 1, 999),
                                          intValue(a, two[1].trimmed(), 1, 999));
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
    // Combinations are checked after the loop, so the options may appear in any order.
    if (r.lookThrough && !r.net)
        throw RenderUsageError("--look-through draws a net: it wants --net NAME");
    if (r.sideLayers && !r.sideBySide)
        throw RenderUsageError("--layers names the two sides: it wants --side-by-side");
    if (r.sideBySide && r.tiled)
        throw RenderUsageError("--side-by-side draws two whole pictures: not with --tiled");
    if (r.output.isEmpty())
        throw RenderUsageError("missing -o OUT.png|OUT.pdf|OUT.svg");
    // Only the last suffix counts, lowercased: "board.PNG" gives Png, while "board.svg.bak"
    // throws.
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
    // Tiling and a pixel ratio other than 1 apply only to PNG, so --ratio 2 with an .svg output
    // throws.
    if ((r.tiled || r.ratio != 1) && r.format != RenderFormat::Png)
        throw RenderUsageError("--tiled and --ratio draw pixels: they want -o OUT.png");
    return r;
}

} // namespace parvix::cli
