#pragma once

/// @brief Reader of the neutral table: nets with their pins and vias, the net index, pad-stack
/// placeholders for vias, the pin extents and whether part values are shown.

#include "../io/blockpipeline.h"
#include "../io/neutralinput.h"
#include "../model/board.h"

#include <QString>

namespace parvix {

class Interaction;

/// Column order of the neutral table, as the reader locates them.
enum NeutralColumn : std::size_t {
    kNeuA,
    kNeuNetName,
    kNeuPinNumberSort,
    kNeuClass,
    kNeuRefdes,
    kNeuSymType,
    kNeuSymName,
    kNeuSymX,
    kNeuSymY,
    kNeuSymRotate,
    kNeuSymMirror,
    kNeuPinName,
    kNeuPinNumber,
    kNeuPinX,
    kNeuPinY,
    kNeuPinEdited,
    kNeuPadStackName,
    kNeuViaX,
    kNeuViaY,
    kNeuPinRotation,
    kNeuTestPoint,
    kNeuNetProbeNumber,
    kNeuGraphicDataName,
    kNeuGraphicData1,
    kNeuGraphicData2,
    kNeuGraphicData3,
    kNeuGraphicData4,
    kNeuColumnCount
};

/// The 27 column names of the neutral table, in the order above.
const std::vector<const char*>& neutralColumnNames();

/// Reads the neutral table into a freshly reset board. Throws parvix::Error subclasses on a
/// missing file ("File not found: " + path), a missing stream, a missing column, a short line or
/// a number that does not convert; records read before the error stay in the board. `pipeline`
/// says how the records are split over the processors (tests make blocks small).
void parseNeutral(Board& board, const NeutralInput& input, Interaction& ui,
                  const PipelineOptions& pipeline = {});

} // namespace parvix
