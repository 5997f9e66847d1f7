#pragma once

/// @brief `parvix-cli render`: one layer of a loaded board drawn as a board window shows it, to
/// PNG, PDF or SVG.
///
///   parvix-cli render PATH [--layer N] [--rotation 0|90|180|270|optimal] [--zoom PERCENT]
///       [--size WxH] [--bw] [--no-flip] [--no-pins] [--pads] [--vias] [--no-wires] [--desig]
///       [--values] [--lowlight] [--show-layer CLASS-SUBCLASS]... [--net NAME [--look-through]]
///       [--find NAME] [--tiled] [--ratio N] -o OUT.png|OUT.pdf|OUT.svg
///
/// The defaults are those of a freshly opened board window: layer 1, the "Optimal" rotation,
/// 100 %, a 1000 by 700 window, pins on, pads and vias off, wires on, no designators, colour,
/// the additional-layers panel active with its default ticks. Over the layer go what "Draw Net"
/// draws for the net text --net (with "Show marked thru layers" ticked for --look-through, the
/// --find text in the pin drop-down) and then what "Find Pin/Part" draws for the text --find.
/// --tiled makes the PNG as a board window makes its picture, tile by tile, through the board's
/// cull index (the same pixels); --ratio N draws it with N device pixels per surface pixel, as a
/// board window does on a high-resolution screen.

#include "core/model/board.h"
#include "core/render/viewgeometry.h"
#include "usage.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace parvix::cli {

/// Wrong use of the render command's options.
using RenderUsageError = UsageError;

enum class RenderFormat { Png, Pdf, Svg };

/// The view of a board window, as every command that looks at one takes it: --layer N,
/// --rotation 0|90|180|270|optimal, --zoom PERCENT, --size WxH, --no-flip.
struct ViewArgs {
    std::int32_t layer = 1;               ///< 1-based copper layer
    std::optional<std::int32_t> rotation; ///< 0, 90, 180 or 270; none for "optimal"
    int zoomPercent = 100;                ///< 100..600
    QSize windowSize{1000, 700};          ///< the board window's scroll box, pixels
    bool noFlip = false;
};

/// Takes the view option at args[i], and its value, into `view` (advancing i past the value);
/// false when args[i] is no view option. Throws UsageError for a wrong value.
bool takeViewOption(const QStringList& args, qsizetype& i, ViewArgs& view);

/// The window's view of the loaded board, fitted to the window: its surface size is the view's
/// Width and Height. Throws parvix::Error for a layer the board does not have.
TPcb fittedView(const Board& board, const ViewArgs& view);

/// The options of one render command.
struct RenderArgs : ViewArgs {
    QString path; ///< the layout to load
    bool blackWhite = false;
    bool pins = true;
    bool pads = false; ///< only while pins are shown, as in the window
    bool vias = false;
    bool wires = true;
    bool desig = false;
    bool values = false; ///< implies desig; ignored when the board hides values
    bool lowlight = false;
    QStringList showLayers;      ///< graphic layers (CLASS-SUBCLASS) to tick in the panel
    std::optional<QString> net;  ///< the net drop-down's text for "Draw Net"
    bool lookThrough = false;    ///< "Show marked thru layers"
    std::optional<QString> find; ///< the pin drop-down's text for "Find Pin/Part"
    bool tiled = false;          ///< PNG made of a board window's tiles (the same picture)
    int ratio = 1; ///< PNG device pixels per surface pixel, as on a high-resolution screen
    QString output;
    RenderFormat format = RenderFormat::Png;
};

/// The usage lines of the command.
extern const char* const kRenderUsage;

/// Parses the arguments after "render". Throws RenderUsageError.
RenderArgs parseRenderArgs(const QStringList& args);

/// Draws the board (loaded and prepared for display) as the arguments say and writes the
/// picture to args.output, replacing it only once the whole picture is written. Ticks the
/// --show-layer layers in the board's layer list. Returns the picture's size in pixels. Throws
/// parvix::Error for a layer or graphic layer the board does not have, a picture too large to
/// make, or an output that cannot be written. Needs a QGuiApplication (fonts).
QSize writeRender(Board& board, const RenderArgs& args);

} // namespace parvix::cli
