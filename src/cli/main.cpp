// parvix-cli: the scripting face of the viewer.
//
//   parvix-cli info PATH [load options] [--list-nets] [--pin NAME] [--part DESIGNATOR] [--net NAME]
//                        [--find NAME]
//   parvix-cli bom PATH [load options] [--sort N]
//   parvix-cli render PATH [load options] [render options] -o OUT.png|OUT.pdf|OUT.svg
//   parvix-cli hover PATH [load options] [view options] [hover options] (--at X,Y)...
//   parvix-cli pick PATH [load options] [view options] [--no-pins] [--vias] (--at X,Y)...
//   parvix-cli search PATH [load options] QUERY [--limit N]
//   parvix-cli search PATH [load options] NAME --named
//   parvix-cli export PATH [load options] --format bom|placement|netlist|ipc356 [--units U]
//                         [--per-part] -o FILE|-
//   parvix-cli map PATH [load options] --from VIEW --to VIEW [--size WxH] (--at X,Y)...
//   parvix-cli notes PATH [load options] [--data-dir DIR] [--export FILE.csv|FILE.json]
//                    [--import FILE.csv]
//   parvix-cli diff OLD NEW [load options] [--tolerance T] [--json | --csv | --html REPORT.html]
//   parvix-cli schematic-find PDF TEXT [--whole-word] [--match-case] [--password-file FILE]
//
// Load options: --neutral NAME, --bom NAME (answer the choice of neutral file and bill of
// materials), --hide-values (answer No to "Show them?"), --extended-area, --password-file FILE
// (encrypted archives use PARVIX_ARCHIVE_PASSWORD, else the built-in password, or the first line
// of FILE).
//
// "info" loads the layout as the viewer does and prints one JSON object; "bom" prints the part
// list as "Copy all to Clipbrd" exports it (CR LF line ends, UTF-8) after "View &BOM" and a click
// on column N (0 "Designator" to 10 "Angle"; default 0); "render" draws one layer
// as a board window shows it (see rendercommand.h); "hover" and "pick" tell which pin the pointer
// finds and what a press selects at points of a window's view (see pointercommand.h); "search"
// answers as the search box does (see searchcommand.h); "export" writes the bill of materials,
// placement, netlist or test netlist (see exportcommand.h); "map" carries points of one window's
// view to another's through board coordinates, as linked windows do (see mapcommand.h); "notes"
// imports a measurement round into the layout's notes or exports them (see notescommand.h); "diff"
// tells what changed from one revision of a layout to another (see diffcommand.h); "schematic-find"
// tells where a name is written in a schematic PDF (see schematicfindcommand.h). Errors go to
// standard error as "error: <message>" with a non-zero exit status (2 for "diff", whose 1 means
// "different").

#include "cliinteraction.h"
#include "core/errors.h"
#include "core/export/partlist.h"
#include "core/model/board.h"
#include "core/query/find.h"
#include "diffcommand.h"
#include "exportcommand.h"
#include "loadcommand.h"
#include "mapcommand.h"
#include "notescommand.h"
#include "pointercommand.h"
#include "renderargs.h"
#include "rendermodule.h"
#include "searchcommand.h"
#ifdef PARVIX_WITH_SCHEMATIC
#include "schematicfindcommand.h"
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

using namespace parvix;
using parvix::cli::UsageError;

namespace {

constexpr const char* kUsage =
    "usage: parvix-cli info PATH [--neutral NAME] [--bom NAME] [--password-file FILE] "
    "[--hide-values]\n"
    "                            [--extended-area] [--list-nets] [--pin NAME] [--part DESIGNATOR] "
    "[--net NAME]\n"
    "                            [--find NAME]\n"
    "       parvix-cli bom PATH [--neutral NAME] [--bom NAME] [--password-file FILE] "
    "[--hide-values]\n"
    "                           [--sort N]   (N: the column clicked, 0 Designator .. 10 Angle)\n"
    "       parvix-cli render PATH [--neutral NAME] [--bom NAME] [--password-file FILE] "
    "[--hide-values]\n"
    "                              [--extended-area] [render options] -o OUT.png|OUT.pdf|OUT.svg\n";

void printUsage(std::FILE* to) {
    std::fputs(kUsage, to);
    std::fputs(cli::kRenderUsage, to);
    std::fputs(cli::kPointerUsage, to);
    std::fputs(cli::kSearchUsage, to);
    std::fputs(cli::kExportUsage, to);
    std::fputs(cli::kMapUsage, to);
    std::fputs(cli::kNotesUsage, to);
    std::fputs(cli::kDiffUsage, to);
#ifdef PARVIX_WITH_SCHEMATIC
    std::fputs(cli::kSchematicFindUsage, to);
#endif
}

QJsonValue text(const std::string& s) {
    return QJsonValue(toQString(s));
}

QJsonArray point(PointF p) {
    return QJsonArray{double(p.x), double(p.y)};
}

QJsonObject pinJson(const Board& b, const TPinPoint& p) {
    QJsonObject o;
    o["name"] = text(p.PinName);
    o["net"] = text(b.NetList[static_cast<std::size_t>(p.Net)].Name);
    o["x"] = double(p.X);
    o["y"] = double(p.Y);
    o["first_layer"] = p.FirstLayer;
    o["last_layer"] = p.LastLayer;
    o["part"] = p.PartIndex >= 0 ? text(b.CompList.name(p.PartIndex)) : QJsonValue();
    o["pad_shape"] = text(p.PadShape);
    o["pad_width"] = double(p.PadWidth);
    o["pad_height"] = double(p.PadHeight);
    return o;
}

/// Ends the process once a command's answer is out. The layout it loaded goes back to the
/// system with the process at once, where freeing it record by record takes a big board's load a
/// few per cent more. Only for commands whose whole answer is what they print.
[[noreturn]] void endWithAnswer() {
    std::fflush(nullptr);
    std::_Exit(0);
}

int runInfo(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    bool listNets = false;
    QString pinName, partName, netName;
    std::optional<QString> findName;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] { return cli::optionValue(args, i); };
        if (a == QLatin1String("--list-nets"))
            listNets = true;
        else if (a == QLatin1String("--pin"))
            pinName = value();
        else if (a == QLatin1String("--part"))
            partName = value();
        else if (a == QLatin1String("--net"))
            netName = value();
        else if (a == QLatin1String("--find"))
            findName = value();
        else
            throw UsageError(("unexpected argument " + a).toStdString());
    }

    cli::CliInteraction ui;
    Board board;
    const LoadResult result = cli::loadLayout(board, flags, ui);

    QJsonObject out;
    out["neutral_file"] = board.NeuFileName;
    out["neutral_container"] = board.NeuContainerPath;
    out["bom_file"] = board.BomFileName;
    out["bom_container"] = board.BomContainerPath;
    out["values_hidden"] = board.ValuesHidden;
    out["layer_count"] = board.LayerCount;
    QJsonArray layerNames;
    for (const std::string& n : board.LayerNameList)
        layerNames.append(text(n));
    out["layer_names"] = layerNames;
    out["nets"] = static_cast<qint64>(board.NetList.size());
    out["pins"] = static_cast<qint64>(board.PinStore.size());
    out["vias"] = static_cast<qint64>(board.ViaStore.size());
    out["components"] = board.CompList.size();
    out["pad_stacks"] = board.PadStackList.size();
    // Every element of the line store hangs on exactly one list (a net, a part or the free
    // lines), so the nets' share is what the two short kinds of list leave over.
    const qint64 freeLines = board.countLines(board.FreeLines);
    qint64 outlines = 0;
    for (Index i = 0; i < board.CompList.size(); ++i)
        outlines += board.countLines(board.CompList[i].Outline);
    out["free_lines"] = freeLines;
    out["net_lines"] = static_cast<qint64>(board.LineStore.size()) - freeLines - outlines;
    out["outline_elements"] = outlines;
    out["wires_enabled"] = board.WiringMatched;
    QJsonArray layers;
    for (const LayerPanelItem& item : board.LayerPanel) {
        const TLayerInfo& info = board.LayerList[item.Layer];
        layers.append(QJsonObject{{"text", text(item.Text)},
                                  {"shown", info.Shown != 0},
                                  {"copper_layer", info.CopperLayer}});
    }
    out["graphic_layers"] = layers;
    out["board_min"] = point(board.BoardMin);
    out["board_max"] = point(board.BoardMax);
    out["messages"] = QJsonArray::fromStringList(ui.messages);
    if (listNets) {
        QJsonArray names;
        for (const std::string& n : ui.netNames)
            names.append(text(n));
        out["net_names"] = names;
    }
    if (!pinName.isEmpty()) {
        QJsonValue found;
        const std::string wanted = fromQString(pinName);
        board.forEachPin([&](const TPinPoint& p) {
            if (found.isNull() && sameText(p.PinName, wanted))
                found = pinJson(board, p);
        });
        if (found.isNull())
            throw Error(QStringLiteral("No pin %1").arg(pinName));
        out["pin"] = found;
    }
    if (!partName.isEmpty()) {
        const Index i = board.CompList.find(fromQString(partName));
        if (i == kNone)
            throw Error(QStringLiteral("No part %1").arg(partName));
        const TComPoint& c = board.CompList[i];
        out["part"] = QJsonObject{{"designator", text(board.CompList.name(i))},
                                  {"side", c.Side},
                                  {"rotation", c.Rotation},
                                  {"part_number", text(c.PartNumber)},
                                  {"part_name", text(c.PartName)},
                                  {"value", text(c.Value)},
                                  {"value2", text(c.Value2)},
                                  {"x", double(c.X)},
                                  {"y", double(c.Y)},
                                  {"bom_match", c.BomMatch},
                                  {"outline_elements", board.countLines(c.Outline)}};
    }
    if (!netName.isEmpty()) {
        const Index n = board.findNet(fromQString(netName));
        if (n == kNone)
            throw Error(QStringLiteral("No net %1").arg(netName));
        const TNetPoint& net = board.NetList[static_cast<std::size_t>(n)];
        QJsonArray pins, vias;
        for (const TPinPoint& p : board.pinsOf(net))
            pins.append(text(p.PinName));
        for (const TViaPoint& v : board.viasOf(net)) {
            const TPadStackInfo& stack = board.PadStackList[v.PadStackIndex];
            vias.append(QJsonObject{{"x", double(v.X)},
                                    {"y", double(v.Y)},
                                    {"pad_stack", text(board.PadStackList.name(v.PadStackIndex))},
                                    {"first_layer", stack.FirstLayer},
                                    {"last_layer", stack.LastLayer}});
        }
        out["net"] = QJsonObject{{"name", text(net.Name)},
                                 {"pins", pins},
                                 {"vias", vias},
                                 {"lines", board.countLines(net.Lines)}};
    }
    if (findName) {
        // What "Find Pin/Part" finds for the text: the matching pins, and for a part search the
        // part found.
        const FindResult found = findByName(board, fromQString(*findName));
        QJsonArray pins;
        for (const Index i : found.Pins)
            pins.append(text(board.PinStore[static_cast<std::size_t>(i)].PinName));
        out["find"] = QJsonObject{
            {"pins", pins},
            {"part", found.Part >= 0 ? text(board.CompList.name(found.Part)) : QJsonValue()}};
    }
    (void)result;
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    endWithAnswer();
}

/// The column of "--sort N": a whole number of a column of the parts list.
int sortColumn(const QString& text) {
    bool ok = false;
    const int column = text.toInt(&ok);
    const auto columns = bomColumnCaptions().size();
    if (!ok || column < 0 || column >= columns)
        throw UsageError(QStringLiteral("--sort wants a column from 0 to %1, not \"%2\"")
                             .arg(columns - 1)
                             .arg(text)
                             .toStdString());
    return column;
}

int runBom(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    int column = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--sort"))
            column = sortColumn(cli::optionValue(args, i));
        else
            throw UsageError(("unexpected argument " + args[i]).toStdString());
    }
    cli::CliInteraction ui;
    Board board;
    LoadResult result = cli::loadLayout(board, flags, ui);
    sortBomRowsAsViewed(result.bom.rows, column);
    const QString listing = partListText(result.bom.rows, board.NeuFileName,
                                         partListDateTime(QDateTime::currentDateTime()));
    const QByteArray bytes = listing.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    endWithAnswer();
}

int runRender(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::RenderArgs opt = cli::parseRenderArgs(QStringList{flags.path} + args);
    cli::CliInteraction ui;
    Board board;
    cli::loadLayout(board, flags, ui);
    cli::renderModule().writeRender(board, opt);
    return 0;
}

void printJson(const QJsonObject& out) {
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
}

/// The layout the flags name, loaded as the viewer loads it.
std::unique_ptr<Board> loadedBoard(const cli::LoadFlags& flags) {
    cli::CliInteraction ui;
    auto board = std::make_unique<Board>();
    cli::loadLayout(*board, flags, ui);
    return board;
}

int runHover(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::HoverArgs opt = cli::parseHoverArgs(args);
    QString timing;
    const std::unique_ptr<Board> board = loadedBoard(flags);
    printJson(cli::hoverAnswer(*board, opt, &timing));
    if (!timing.isEmpty())
        std::fprintf(stderr, "%s\n", timing.toLocal8Bit().constData());
    endWithAnswer();
}

int runPick(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::PickArgs opt = cli::parsePickArgs(args);
    const std::unique_ptr<Board> board = loadedBoard(flags);
    printJson(cli::pickAnswer(*board, opt));
    endWithAnswer();
}

int runSearch(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::SearchArgs opt = cli::parseSearchArgs(args);
    const std::unique_ptr<Board> board = loadedBoard(flags);
    printJson(cli::searchAnswer(*board, opt));
    endWithAnswer();
}

int runExport(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::ExportArgs opt = cli::parseExportArgs(args);
    const std::unique_ptr<Board> board = loadedBoard(flags);
    cli::runExportCommand(*board, flags.path, opt);
    endWithAnswer();
}

int runMap(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::MapArgs opt = cli::parseMapArgs(args);
    const std::unique_ptr<Board> board = loadedBoard(flags);
    printJson(cli::mapAnswer(*board, opt));
    endWithAnswer();
}

int runNotes(QStringList args) {
    const cli::LoadFlags flags = cli::takeLoadFlags(args);
    const cli::NotesArgs opt = cli::parseNotesArgs(args);
    cli::CliInteraction ui;
    Board board;
    const LoadResult result = cli::loadLayout(board, flags, ui);
    printJson(cli::notesAnswer(board, result.neutralKey, opt));
    endWithAnswer();
}

int runDiff(QStringList args) {
    const int status = cli::runDiffCommand(cli::parseDiffArgs(std::move(args)));
    std::fflush(nullptr);
    std::_Exit(status);
}

int runSchematicFind(QStringList args) {
#ifdef PARVIX_WITH_SCHEMATIC
    printJson(cli::schematicFindAnswer(cli::parseSchematicFindArgs(args)));
    endWithAnswer();
#else
    (void)args;
    throw Error(QStringLiteral("This parvix-cli is built without the schematic search"));
#endif
}

/// Prints an error of ours as every command does.
void printError(const Error& e) {
    std::fprintf(stderr, "error: %s\n",
                 QString(e.message())
                     .replace(QLatin1Char('\r'), QLatin1Char(' '))
                     .toLocal8Bit()
                     .constData());
}

} // namespace

int main(int argc, char** argv) {
    // The usage is plain text: it is answered before Qt sets anything up.
    if (argc < 2 || argv[1] == std::string_view("--help") || argv[1] == std::string_view("-h")) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // Drawing text needs a GUI application, which only the render module brings; without a
    // screen it draws offscreen.
    const bool render = argc > 1 && std::string_view(argv[1]) == "render";
    std::unique_ptr<QCoreApplication> app;
    if (render) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        try {
            app = cli::renderModule().makeApplication(argc, argv);
        } catch (const Error& e) {
            printError(e);
            return 1;
        }
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.takeFirst();
    // "diff" answers 1 for layouts that differ: its errors are 2.
    const int errorStatus = command == QLatin1String("diff") ? 2 : 1;
    try {
        if (command == "info")
            return runInfo(args);
        if (command == "bom")
            return runBom(args);
        if (command == "render")
            return runRender(args);
        if (command == "hover")
            return runHover(args);
        if (command == "pick")
            return runPick(args);
        if (command == "search")
            return runSearch(args);
        if (command == "export")
            return runExport(args);
        if (command == "map")
            return runMap(args);
        if (command == "notes")
            return runNotes(args);
        if (command == "diff")
            return runDiff(args);
        if (command == "schematic-find")
            return runSchematicFind(args);
        throw UsageError(("unknown command " + command).toStdString());
    } catch (const UsageError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        printUsage(stderr);
        return 2;
    } catch (const Error& e) {
        printError(e);
        return errorStatus;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return errorStatus;
    }
}
