#pragma once

/// @brief The options of `parvix-cli render` and the view every command that looks at a board
/// window takes (the command itself: rendercommand.h). Qt Core only: the tool parses them
/// without loading what draws.

#include "core/model/board.h"
#include "core/render/viewgeometry.h"
#include "usage.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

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

/// The window's view of the loaded board before it is fitted to the window. Throws parvix::Error
/// for a layer the board does not have.
TPcb viewOf(const Board& board, const ViewArgs& view);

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
    /// Two layers' pictures side by side at one scale, each as its window shows it (the bottom
    /// layer mirrored), a thin gap between them: by default layer 1 and the last layer.
    bool sideBySide = false;
    std::optional<std::pair<std::int32_t, std::int32_t>> sideLayers; ///< --layers A,B
    QString output;
    RenderFormat format = RenderFormat::Png;
};

/// The usage lines of the command.
extern const char* const kRenderUsage;

/// Parses the arguments after "render". Throws RenderUsageError.
RenderArgs parseRenderArgs(const QStringList& args);

} // namespace parvix::cli
