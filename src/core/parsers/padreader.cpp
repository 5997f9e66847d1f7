#include "padreader.h"

#include "../errors.h"
#include "extracttable.h"

#include <QFileInfo>

namespace parvix {

namespace {

enum Column : std::size_t {
    kA,
    kPadName,
    kRecNumber,
    kLayer,
    kFixFlag,
    kViaFlag,
    kPadShape1,
    kPadWidth,
    kPadHght,
    kPadXOff,
    kPadYOff
};

const std::vector<const char*>& padColumns() {
    static const std::vector<const char*> names = {
        "A",          "PAD_NAME",     "REC_NUMBER",   "LAYER",      "FIXFLAG",
        "VIAFLAG",    "PADSHAPE1",    "PADWIDTH",     "PADHGHT",    "PADXOFF",
        "PADYOFF",    "PADFLASH",     "PADSHAPENAME", "TRELSHAPE1", "TRELWIDTH",
        "TRELHGHT",   "TRELXOFF",     "TRELYOFF",     "TRELFLASH",  "TRELSHAPENAME",
        "APADSHAPE1", "APADWIDTH",    "APADHGHT",     "APADXOFF",   "APADYOFF",
        "APADFLASH",  "APADSHAPENAME"};
    return names;
}

struct PadDefinition {
    std::string shape;
    float width = 0, height = 0, offsetX = 0, offsetY = 0;
};

float offsetOr0(const Record& rec, std::size_t column) {
    return parseSingle(rec.fieldOr(column)).value_or(0.0f);
}

} // namespace

void readPadStacks(Board& board, const TableInput& input) {
    if (!QFileInfo::exists(input.path))
        throw FileError(QStringLiteral("No file found"), input.path);

    // First definition of a pad stack name on the top layer wins.
    NamedList<PadDefinition> definitions;
    ColumnMap columns(padColumns());
    readExtractTable(
        input.stream, input.fileName, columns, [&](std::string_view, const Record& rec) {
            if (rec.field(kA) != "S")
                return;
            const std::string_view layer = rec.field(kLayer);
            const std::int32_t n = board.copperLayerOf(layer);
            const std::string_view padName = rec.field(kPadName);
            const Index stack = board.PadStackList.indexOf(padName);
            // The pad columns are only looked at for rows that can use them: a row of a mask or
            // drill layer may lack them.
            std::string_view shape;
            const auto complete = [&] {
                shape = rec.field(kPadShape1);
                return !shape.empty() && !rec.field(kPadWidth).empty() &&
                       !rec.field(kPadHght).empty();
            };

            if (n > 0 && stack != kNone && complete()) {
                const float w = rec.single(kPadWidth);
                const float h = rec.single(kPadHght);
                if (w > 0 && h > 0) {
                    TPadStackInfo& info = board.PadStackList[stack];
                    if (info.Diameters.empty())
                        info.Diameters.assign(static_cast<std::size_t>(board.LayerNameList.size()),
                                              0.0f);
                    if (shape == "CIRCLE" && static_cast<std::size_t>(n) <= info.Diameters.size())
                        info.Diameters[static_cast<std::size_t>(n - 1)] = w;
                    info.FirstLayer = std::min(info.FirstLayer, n);
                    info.LastLayer = std::max(info.LastLayer, n);
                }
            }

            if (board.LayerNameList.empty())
                rec.fail(QStringLiteral("no copper layer is known (the layer table listed none)"));
            if (layer == board.LayerNameList[0] && complete() && !definitions.contains(padName)) {
                PadDefinition def;
                def.shape.assign(shape);
                def.width = rec.single(kPadWidth);
                def.height = rec.single(kPadHght);
                def.offsetX = offsetOr0(rec, kPadXOff);
                def.offsetY = offsetOr0(rec, kPadYOff);
                definitions.add(std::string(padName), std::move(def));
            }
        });

    if (definitions.empty())
        return;
    // Every stored pin is on exactly one net's list, and what a pin gets depends on its own pad
    // stack only: walking the store in place of the nets' lists gives the same pins, without
    // jumping through memory (a big board lists its pins part by part, not net by net).
    // The pins of one part mostly share a pad stack: look a name up only when it changes.
    const std::string* lastName = nullptr;
    Index d = kNone;
    for (TPinPoint& pin : board.PinStore) {
        if (!lastName || pin.PadStackName != *lastName) {
            d = definitions.indexOf(pin.PadStackName);
            lastName = &pin.PadStackName;
        }
        if (d == kNone)
            continue;
        const PadDefinition& def = definitions[d];
        pin.PadShape = def.shape;
        pin.PadWidth = def.width;
        pin.PadHeight = def.height;
        pin.PadOffsetX = def.offsetX;
        pin.PadOffsetY = def.offsetY;
    }
}

} // namespace parvix
