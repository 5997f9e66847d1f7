#include "wiringreader.h"

#include "../errors.h"
#include "../interaction.h"
#include "../io/linesplitter.h"
#include "../io/table.h"
#include "extracttable.h"
#include "previousname.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <random>

namespace parvix {

namespace {

enum Column : std::size_t {
    kA,
    kSymType,
    kSymName,
    kRefdesSort,
    kRefdes,
    kSymX,
    kSymY,
    kSymRotate,
    kSymMirror,
    kNetNameSort,
    kNetName,
    kClass,
    kSubclass,
    kRecordTag,
    kGraphicDataName,
    kGraphicDataNumber,
    kGd1,
    kGd2,
    kGd3,
    kGd4,
    kGd5,
    kGd6,
    kGd7,
    kGd8,
    kGd9,
    kGd10,
    kCompDeviceType,
    kCompPackage,
    kCompPartNumber,
    kCompValue,
    kValue
};

const std::vector<const char*>& wiringColumns() {
    static const std::vector<const char*> names = {"A",
                                                   "SYM_TYPE",
                                                   "SYM_NAME",
                                                   "REFDES_SORT",
                                                   "REFDES",
                                                   "SYM_X",
                                                   "SYM_Y",
                                                   "SYM_ROTATE",
                                                   "SYM_MIRROR",
                                                   "NET_NAME_SORT",
                                                   "NET_NAME",
                                                   "CLASS",
                                                   "SUBCLASS",
                                                   "RECORD_TAG",
                                                   "GRAPHIC_DATA_NAME",
                                                   "GRAPHIC_DATA_NUMBER",
                                                   "GRAPHIC_DATA_1",
                                                   "GRAPHIC_DATA_2",
                                                   "GRAPHIC_DATA_3",
                                                   "GRAPHIC_DATA_4",
                                                   "GRAPHIC_DATA_5",
                                                   "GRAPHIC_DATA_6",
                                                   "GRAPHIC_DATA_7",
                                                   "GRAPHIC_DATA_8",
                                                   "GRAPHIC_DATA_9",
                                                   "GRAPHIC_DATA_10",
                                                   "COMP_DEVICE_TYPE",
                                                   "COMP_PACKAGE",
                                                   "COMP_PART_NUMBER",
                                                   "COMP_VALUE",
                                                   "VALUE"};
    return names;
}

/// "pan..." subclasses never count; any other board-geometry subclass containing "out" does.
bool isOutlineSubclass(std::string_view subclass) {
    const std::string lower = foldCase(subclass);
    return lower.compare(0, 3, "pan") != 0 && lower.find("out") != std::string::npos;
}

/// Labels the layer list after reading: conductor layers, the board outline, the order.
void closingPass(Board& board) {
    board.Loading = false;
    bool matched = false;
    for (LayerPanelItem& item : board.LayerPanel) {
        TLayerInfo& info = board.LayerList[item.Layer];
        info.CopperLayer = 0;
        for (Index n = 0; n < board.LayerNameList.size(); ++n) {
            // Layer names are compared ignoring case, like every other name of the board.
            if (sameText(item.Text, "ETCH-" + board.LayerNameList[n])) {
                info.CopperLayer = n + 1;
                item.Text = "* Layer " + std::to_string(n + 1) + " = " + item.Text;
                matched = true;
                break;
            }
        }
        if (item.Text.find("BOARD GEOMETRY") != std::string::npos &&
            item.Text.find("OUTLINE") != std::string::npos) {
            item.Text = "* " + item.Text;
            info.Shown = 1;
        }
    }
    std::stable_sort(board.LayerPanel.begin(), board.LayerPanel.end(),
                     [](const LayerPanelItem& a, const LayerPanelItem& b) {
                         return compareText(a.Text, b.Text) < 0;
                     });
    board.WiringMatched = matched;
}

} // namespace

void parseWIR(Board& board, const TableInput& input, Interaction& ui,
              const WiringOptions& options) {
    std::function<int(int)> random = options.random;
    if (!random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        random = [engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*engine); };
    }

    // Start from nothing: the etch of every net, the graphic layers, the free lines and the
    // outlines of parts already created (a second reading re-adds them).
    for (TNetPoint& net : board.NetList)
        net.Lines = kNone;
    for (Index i = 0; i < board.CompList.size(); ++i)
        board.CompList[i].Outline = kNone;
    std::vector<TLinePoint>().swap(board.LineStore);
    board.LayerList.clear();
    board.LayerPanel.clear();
    board.FreeLines = kNone;
    board.OutlineMax = {-1e9f, -1e9f};
    board.OutlineMin = {1e9f, 1e9f};
    board.Loading = true;

    const auto finish = qScopeGuard([&board] { closingPass(board); });
    const auto progressHidden = qScopeGuard([&ui] { ui.hideProgress(); });

    if (!QFileInfo::exists(input.path))
        throw FileError(QStringLiteral("No file found"), input.path);
    if (!input.stream)
        throw ReaderError(QStringLiteral("TaaReadFilter.Create: the stream cannot be nil"),
                          __LINE__);

    // Exported rows are 100 to 130 bytes long: reserving for 95-byte rows covers a whole table
    // in one block almost always, at a few percent of waste.
    board.LineStore.reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(0, input.stream->size() / 95)));

    ColumnMap columns(wiringColumns());
    std::vector<std::string_view> fields;
    std::string key;
    Index lastLayer = kNone;
    std::string lastClass, lastSubclass;
    PreviousName previousNet;
    long long counted = 0;
    LineSplitter splitter(*input.stream);
    splitter.forEachLine([&](std::string_view line, int lineNumber) {
        if (++counted % 1000 == 0)
            ui.showProgress(QStringLiteral("Analyzed %1 geometrical elements").arg(counted));
        splitFields(line, fields);
        if (isHeaderLine(line)) {
            columns.mapHeader(fields, lineNumber);
            return;
        }
        if (!columns.hasHeader())
            return;
        const Record rec(input.fileName, lineNumber, fields, columns);
        if (rec.field(kA) != "S")
            return;
        const std::string_view kind = rec.field(kGraphicDataName);
        const bool isArc = kind == "ARC";
        if (!isArc && kind != "LINE")
            return;

        const std::string_view cls = rec.field(kClass);
        const std::string_view subclass = rec.field(kSubclass);
        // Rows come in runs of one layer: try the layer of the previous row first.
        Index layer = kNone;
        if (lastLayer != kNone && lastClass == cls && lastSubclass == subclass) {
            layer = lastLayer;
        } else {
            key.assign(cls);
            key += '-';
            key += subclass;
            layer = board.LayerList.indexOf(key);
            lastClass.assign(cls);
            lastSubclass.assign(subclass);
        }
        if (layer == kNone) {
            TLayerInfo info;
            if (cls == "ETCH") {
                const int g = random(31);
                const int r = random(96);
                info.Color = etchColor(g, r);
            }
            info.Index = board.LayerList.size();
            layer = board.LayerList.add(key, info);
            board.LayerPanel.push_back(LayerPanelItem{key, layer});
        }
        lastLayer = layer;

        TLinePoint element;
        element.Kind = isArc ? 1 : 0;
        element.LayerIndex = layer;
        element.X1 = rec.single(kGd1);
        element.Y1 = rec.single(kGd2);
        if (!isArc && cls == "BOARD GEOMETRY" && isOutlineSubclass(subclass)) {
            board.OutlineMax.x = std::max(board.OutlineMax.x, element.X1);
            board.OutlineMin.x = std::min(board.OutlineMin.x, element.X1);
            board.OutlineMax.y = std::max(board.OutlineMax.y, element.Y1);
            board.OutlineMin.y = std::min(board.OutlineMin.y, element.Y1);
        }
        element.X2 = rec.single(kGd3);
        element.Y2 = rec.single(kGd4);
        if (isArc) {
            element.CenterX = rec.single(kGd5);
            element.CenterY = rec.single(kGd6);
            element.Radius = rec.single(kGd7);
            element.Width = rec.single(kGd8);
            element.Clockwise = rec.field(kGd9) == "CLOCKWISE" ? 1 : 0;
        } else {
            element.Width = rec.single(kGd5);
        }

        if (cls == "PACKAGE GEOMETRY" &&
            (subclass == "ASSEMBLY_TOP" || subclass == "ASSEMBLY_BOTTOM")) {
            const std::string_view refdes = rec.field(kRefdes);
            Index part = board.CompList.find(refdes);
            if (part == kNone) {
                TComPoint comp;
                comp.BomMatch = 0;
                const char first = refdes.empty() ? '\0' : refdes[0];
                comp.PartName = first == 'C'   ? "CAP"
                                : first == 'L' ? "IND"
                                : first == 'R' ? "RES"
                                               : "";
                comp.PartNumber.assign(rec.fieldOr(kCompPartNumber));
                comp.Value.assign(rec.fieldOr(kCompValue));
                comp.Value2.assign(rec.fieldOr(kValue));
                comp.X = parseSingle(rec.fieldOr(kSymX)).value_or(0.0f);
                comp.Y = parseSingle(rec.fieldOr(kSymY)).value_or(0.0f);
                comp.Side = subclass == "ASSEMBLY_BOTTOM" ? board.LayerCount : 1;
                comp.Rotation = parseWhole(rec.fieldOr(kSymRotate)).value_or(0);
                part = board.CompList.add(std::string(refdes), std::move(comp));
            }
            board.addLine(board.CompList[part].Outline, element);
            return;
        }

        // Etch rows come grouped by net: try the net of the previous row first.
        const std::string_view netName = rec.fieldOr(kNetName);
        const Index net =
            netName.empty()
                ? kNone
                : previousNet.find(netName, [&](std::string_view n) { return board.findNet(n); });
        if (net != kNone)
            board.addLine(board.NetList[static_cast<std::size_t>(net)].Lines, element);
        else
            board.addLine(board.FreeLines, element);
    });
}

} // namespace parvix
