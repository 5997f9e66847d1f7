#include "neutralparser.h"

#include "../errors.h"
#include "../interaction.h"
#include "../io/linereader.h"
#include "../io/table.h"
#include "previousname.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace parvix {

const std::vector<const char*>& neutralColumnNames() {
    static const std::vector<const char*> names = {"A",
                                                   "NET_NAME",
                                                   "PIN_NUMBER_SORT",
                                                   "CLASS",
                                                   "REFDES",
                                                   "SYM_TYPE",
                                                   "SYM_NAME",
                                                   "SYM_X",
                                                   "SYM_Y",
                                                   "SYM_ROTATE",
                                                   "SYM_MIRROR",
                                                   "PIN_NAME",
                                                   "PIN_NUMBER",
                                                   "PIN_X",
                                                   "PIN_Y",
                                                   "PIN_EDITED",
                                                   "PAD_STACK_NAME",
                                                   "VIA_X",
                                                   "VIA_Y",
                                                   "PIN_ROTATION",
                                                   "TEST_POINT",
                                                   "NET_PROBE_NUMBER",
                                                   "GRAPHIC_DATA_NAME",
                                                   "GRAPHIC_DATA_1",
                                                   "GRAPHIC_DATA_2",
                                                   "GRAPHIC_DATA_3",
                                                   "GRAPHIC_DATA_4"};
    return names;
}

namespace {

const QString kValuesQuestion =
    QStringLiteral("Component values and part numbers are most probably not valid. Show them?");

} // namespace

void parseNeutral(Board& board, const NeutralInput& input, Interaction& ui) {
    const auto normalPointerAtEnd = qScopeGuard([&ui] { ui.setBusy(false); });
    board.NeutralFileRead = false;
    ui.clearPinReferences();
    ui.setMainCaption(QStringLiteral("Kestrin Layout Viewer"));

    if (!QFileInfo::exists(input.containerPath))
        throw FileError(QStringLiteral("File not found: ") + input.containerPath,
                        input.containerPath);

    TaaReadTextFilter reader(input.stream);
    // Pin and via rows are about 90 bytes long.
    board.PinStore.reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(0, reader.dataSize() / 90)));

    board.ValuesHidden = false;
    if (input.bomName.isEmpty() && !ui.confirm(kValuesQuestion))
        board.ValuesHidden = true;
    ui.setViewBomEnabled(!board.ValuesHidden);

    ColumnMap columns(neutralColumnNames());
    std::vector<std::string_view> fields;
    splitFields(reader.ReadLine(), fields);
    columns.mapHeader(fields, reader.lineNumber());

    board.BoardMax = {-1e9f, -1e9f};
    board.BoardMin = {1e9f, 1e9f};

    const QString& file = input.fileName.isEmpty() ? input.containerPath : input.fileName;
    const bool hasPinRotation = columns.present(kNeuPinRotation);
    const bool hasSymRotate = columns.present(kNeuSymRotate);
    const bool hasSymMirror = columns.present(kNeuSymMirror);
    std::string pinName;
    PreviousName previousNet;
    PreviousName previousPadStack;
    // A new name appends a net.
    const auto netFor = [&](std::string_view name) {
        return previousNet.find(name, [&](std::string_view n) {
            const Index net = board.findNet(n);
            return net != kNone ? net : board.addNet(std::string(n));
        });
    };

    do {
        const std::string_view line = reader.ReadLineView();
        splitFields(line, fields);
        const Record rec(file, reader.lineNumber(), fields, columns);
        if (rec.field(kNeuA) != "S")
            continue;
        const std::string_view cls = rec.field(kNeuClass);

        if (cls == "VIA CLASS") {
            // Every field first, so that a bad record leaves nothing half-linked behind.
            const std::string_view padStack = rec.field(kNeuPadStackName);
            TViaPoint via;
            via.X = rec.single(kNeuViaX);
            via.Y = rec.single(kNeuViaY);
            const std::string_view netName = rec.field(kNeuNetName);
            via.PadStackIndex = previousPadStack.find(padStack, [&](std::string_view name) {
                const Index stack = board.PadStackList.indexOf(name);
                return stack != kNone ? stack
                                      : board.PadStackList.add(std::string(name), TPadStackInfo{});
            });
            via.Net = netFor(netName);
            board.addVia(via);
        }

        if (cls == "PIN" && !rec.field(kNeuPinNumber).empty()) {
            TPinPoint pin;
            const std::string_view refdes = rec.field(kNeuRefdes);
            const std::string_view number = rec.field(kNeuPinNumber);
            pinName.assign(refdes);
            pinName += '-';
            pinName += number;
            pin.X = rec.single(kNeuPinX);
            pin.Y = rec.single(kNeuPinY);
            const std::int32_t side =
                !hasSymMirror ? 0 : (rec.field(kNeuSymMirror) == "YES" ? 999 : 1);
            pin.FirstLayer = side;
            pin.LastLayer = side;
            pin.SymRotation = hasSymRotate ? rec.whole(kNeuSymRotate) : 0;
            if (hasPinRotation) {
                pin.PadAngle = rec.whole(kNeuPinRotation);
            } else if (rec.field(kNeuGraphicDataName) == "FIG_RECTANGLE") {
                const double d3 = rec.number(kNeuGraphicData3);
                const double d4 = rec.number(kNeuGraphicData4);
                pin.PadAngle = d4 > d3 ? -90 : -180;
            } else {
                pin.PadAngle = -180;
            }
            pin.PadStackName.assign(rec.field(kNeuPadStackName));
            const std::string_view netName = rec.field(kNeuNetName);
            pin.PinName = pinName;

            board.BoardMax.x = std::max(board.BoardMax.x, pin.X);
            board.BoardMin.x = std::min(board.BoardMin.x, pin.X);
            board.BoardMax.y = std::max(board.BoardMax.y, pin.Y);
            board.BoardMin.y = std::min(board.BoardMin.y, pin.Y);
            pin.Net = netFor(netName);
            board.addPin(std::move(pin));
        }
    } while (!reader.AtEnd());

    board.NeutralFileRead = true;

    std::vector<std::string> names;
    const auto& sorted = board.NetIndex.sortedNets();
    names.reserve(sorted.size());
    for (Index net : sorted)
        names.push_back(board.NetList[static_cast<std::size_t>(net)].Name);
    ui.setNetNames(names);
}

} // namespace parvix
