#pragma once

/// @brief `parvix-cli render`: one layer of a loaded board drawn as a board window shows it, to
/// PNG, PDF or SVG.
///
///   parvix-cli render PATH [--layer N] [--rotation 0|90|180|270|optimal] [--zoom PERCENT]
///       [--size WxH] [--bw] [--no-flip] [--no-pins] [--pads] [--vias] [--no-wires] [--desig]
///       [--values] [--lowlight] [--show-layer CLASS-SUBCLASS]... [--net NAME [--look-through]]
///       [--find NAME] [--tiled] [--ratio N] [--side-by-side [--layers A,B]]
///       -o OUT.png|OUT.pdf|OUT.svg
///
/// The defaults are those of a freshly opened board window: layer 1, the "Optimal" rotation,
/// 100 %, a 1000 by 700 window, pins on, pads and vias off, wires on, no designators, colour,
/// the additional-layers panel active with its default ticks. Over the layer go what "Draw Net"
/// draws for the net text --net (with "Show marked thru layers" ticked for --look-through, the
/// --find text in the pin drop-down) and then what "Find Pin/Part" draws for the text --find.
/// --tiled makes the PNG as a board window makes its picture, tile by tile, through the board's
/// cull index (the same pixels); --ratio N draws it with N device pixels per surface pixel, as a
/// board window does on a high-resolution screen. --side-by-side draws two layers (1 and the last
/// one, or --layers A,B) side by side at one scale, each as its window shows it, 8 grey pixels
/// apart.

#include "renderargs.h"

#include <QSize>

namespace parvix::cli {

/// Draws the board (loaded and prepared for display) as the arguments say and writes the
/// picture to args.output, replacing it only once the whole picture is written. Ticks the
/// --show-layer layers in the board's layer list. Returns the picture's size in pixels. Throws
/// parvix::Error for a layer or graphic layer the board does not have, a picture too large to
/// make, or an output that cannot be written. Needs a QGuiApplication (fonts).
QSize writeRender(Board& board, const RenderArgs& args);

} // namespace parvix::cli
