// parvix-identity: what two builds of the program make of the same layout, written so that the
// outputs can be compared byte for byte (cmp) when the readers or the painter are reworked.
//
//   parvix-identity dump PATH [--neutral NAME] [--bom NAME] [--hide-values] [--sha256] [-o FILE]
//       Loads the layout through the whole loading sequence and writes every call the load made
//       to the user (questions, messages, progress, drop-down contents), its outcome and error
//       text, and the whole model: every record of every store in store order with its links,
//       every list head, every name list in its order, every float as its bits. --sha256 writes
//       only the digest of that text (for boards whose dump runs to gigabytes).
//
//   parvix-identity render PATH OUTDIR [--neutral NAME] [--bom NAME] [--quick]
//       Loads the layout and renders a fixed set of views (layers, rotations, zooms, window
//       sizes, colour and black-and-white, pins, pads, vias, designators, values, lowlight,
//       every graphic layer ticked) to OUTDIR/NN-name.png. --quick leaves out the zoomed views.
//
// The colours of new "ETCH" layers come from a generator with a fixed seed, so that two loads of
// the same layout agree.

#include "core/errors.h"
#include "core/interaction.h"
#include "core/io/choicemodel.h"
#include "core/load/loadsequence.h"
#include "core/model/board.h"
#include "core/render/boardpainter.h"
#include "core/render/layerimage.h"
#include "core/render/viewgeometry.h"
#include "modeldump.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <bit>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>

using namespace parvix;
using parvix::tools::Dump;
using parvix::tools::dumpBoard;

namespace {

/// Answers as the command-line tool does and writes down every call in order.
class RecordingInteraction : public Interaction {
public:
    // Answer given to every confirm() question; load() sets it false for --hide-values, and the
    // log records it as "-> yes" or "-> no".
    bool showValues = true;
    // Entry name to pick in the neutral drop-down; left empty, the model keeps its own selection.
    QString neutralChoice;
    QString bomChoice;
    // Every call in the order the load made it; dumpLoad writes each entry as a "ui" line.
    QStringList log;

    bool confirm(const QString& question) override {
        log << QStringLiteral("confirm ") + question + (showValues ? " -> yes" : " -> no");
        return showValues;
    }
    void information(const QString& message) override {
        log << QStringLiteral("information ") + message;
    }
    void setMainCaption(const QString& caption) override {
        log << QStringLiteral("caption ") + caption;
    }
    void setViewBomEnabled(bool enabled) override {
        log << QStringLiteral("view-bom %1").arg(enabled);
    }
    void setNetNames(const std::vector<std::string>& names) override {
        // The count comes first, then each name on its own indented line, so a change in the order
        // of the names shows in the dump.
        log << QStringLiteral("net-names %1").arg(names.size());
        for (const std::string& n : names)
            log << QStringLiteral("  ") + toQString(n);
    }
    void clearPinReferences() override { log << QStringLiteral("clear-pin-references"); }
    void loadStarting() override { log << QStringLiteral("load-starting"); }
    void setBusy(bool busy) override { log << QStringLiteral("busy %1").arg(busy); }
    void showProgress(const QString& text) override { log << QStringLiteral("progress ") + text; }
    void hideProgress() override { log << QStringLiteral("hide-progress"); }
    // Logs both drop-downs' entry names joined by '|' and the current selections before applying
    // any choice, so the dump shows what the load offered and not what was picked.
    bool chooseInputs(ChoiceModel& model) override {
        const auto names = [](const std::vector<ChoiceModel::Entry>& entries) {
            QStringList list;
            for (const ChoiceModel::Entry& e : entries)
                list << e.name;
            return list;
        };
        const QStringList neutral = names(model.NListBox());
        const QStringList bom = names(model.BListBox());
        log << QStringLiteral("choose-inputs neutral %1 bom %2 selected %3 %4")
                   .arg(neutral.join('|'), bom.join('|'))
                   .arg(model.neutralSelected())
                   .arg(model.bomSelected());
        // QStringList::indexOf gives -1 when the name is not in the list, and that -1 is passed on
        // as it is.
        if (!neutralChoice.isEmpty())
            model.selectNeutral(static_cast<int>(neutral.indexOf(neutralChoice)));
        if (!bomChoice.isEmpty())
            model.selectBom(static_cast<int>(bom.indexOf(bomChoice)));
        // The return value is left to the base class, so only the selections differ from an
        // unrecorded load.
        return Interaction::chooseInputs(model);
    }
};

// Keeps the board, the load result and the recorder together on the heap, so the log is still
// there when the dump is written.
struct Loaded {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    LoadResult result;
    RecordingInteraction ui;
};

// Options that load() does not know are skipped, and so are "--neutral" and "--bom" when no value
// follows them.
std::unique_ptr<Loaded> load(const QString& path, const QStringList& options) {
    auto l = std::make_unique<Loaded>();
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i] == "--hide-values")
            l->ui.showValues = false;
        else if (options[i] == "--neutral" && i + 1 < options.size())
            l->ui.neutralChoice = options[++i];
        else if (options[i] == "--bom" && i + 1 < options.size())
            l->ui.bomChoice = options[++i];
    }
    LoadContext context;
    LoadOptions loadOptions;
    // A fixed seed, so new ETCH layer colours repeat from load to load. The engine is shared so
    // that every copy of the std::function draws from one sequence. uniform_int_distribution(0, n
    // - 1) needs n of at least 1.
    auto engine = std::make_shared<std::mt19937>(20240601u);
    loadOptions.wiring.random = [engine](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(*engine);
    };
    // The result is kept even when the load fails, so the dump still records the outcome and the
    // error text.
    l->result = GlobFileOpen(*l->board, path, l->ui, context, loadOptions);
    return l;
}

// A fixed order: ui log, outcome, error, model, BOM rows and designators, windows, panel height.
// Changing it changes every dump, so old and new builds would no longer compare with cmp.
void dumpLoad(Dump& d, const Loaded& l) {
    const Board& b = *l.board;
    const LoadResult& r = l.result;
    for (const QString& entry : l.ui.log)
        (d << "ui " << entry).end();
    (d << "outcome " << static_cast<std::int32_t>(r.outcome)).end();
    (d << "error " << r.error).end();

    dumpBoard(d, b);
    (d << "bom-read " << r.bom.bomRead << " rows " << r.bom.rows.size()).end();
    for (const BomRow& row : r.bom.rows)
        (d << "row " << row.caption << " | " << row.subItems.join(" | ")).end();
    for (const std::string& designator : r.bom.designators)
        (d << "designator " << designator).end();
    for (const WindowSetup& w : r.view.Windows)
        (d << "window " << w.Rotation << " " << w.Layer << " " << w.Caption).end();
    (d << "panel-height " << r.view.CompInfoPanelHeight).end();
}

// args[0] is the layout path. Returns 2 for a usage error, 1 when the output file cannot be
// opened, and 0 otherwise, whatever the load's outcome.
int runDump(const QStringList& args) {
    if (args.isEmpty())
        return 2;
    QString output;
    bool sha = false;
    QStringList options;
    // Starts at 1 to skip the path. "-o" and "--sha256" are taken here, and everything else goes
    // to load().
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            output = args[++i];
        else if (args[i] == "--sha256")
            sha = true;
        else
            options << args[i];
    }
    const auto loaded = load(args[0], options);
    std::FILE* out = stdout;
    // The load has already run by this point. Only the digest or the dump text goes to the file.
    if (!output.isEmpty() && !(out = std::fopen(QFile::encodeName(output).constData(), "wb"))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    // With --sha256 every line goes into the hash instead of the output, and only the hex digest
    // is printed at the end, to the -o file when one is given.
    std::optional<QCryptographicHash> hash;
    if (sha)
        hash.emplace(QCryptographicHash::Sha256);
    // Each line reaches the sink with its line feed, so the digest covers exactly the bytes the
    // plain dump would write.
    Dump d([&](std::string_view line) {
        if (hash)
            hash->addData(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
        else
            std::fwrite(line.data(), 1, line.size(), out);
    });
    dumpLoad(d, *loaded);
    if (hash)
        std::fprintf(out, "%s\n", hash->result().toHex().constData());
    if (out != stdout)
        std::fclose(out);
    return 0;
}

/// One view of the render set.
struct View {
    const char* name;
    // Any other number is clamped to the board's layer count: on a one-layer board, "middle-layer"
    // (2) draws layer 1.
    int layer; ///< 0: the bottom layer
    int rotation;
    // When set, the rotation comes from OptimalRotation and the rotation field is ignored.
    bool optimal;
    // In percent: 250 becomes a zoom of 2.5.
    int zoom;
    QSize window;
    bool quick; ///< part of the quick set
    // Runs after runRender's defaults, so it can both switch options on and turn defaults off.
    void (*adjust)(TPcb&, DrawOptions&);
};

void none(TPcb&, DrawOptions&) {}

// The array order sets the file numbers. kViews[0] and kViews[4] are also drawn with every layer
// shown, so reordering changes both the numbering and those two images.
const View kViews[] = {
    {"top", 1, 0, true, 100, {1000, 700}, true, none},
    {"bottom", 0, 0, true, 100, {1000, 700}, true, none},
    {"rot0", 1, 0, false, 100, {900, 640}, true, none},
    {"rot90", 1, 90, false, 100, {900, 640}, true, none},
    {"rot180-bottom", 0, 180, false, 100, {900, 640}, true, none},
    {"rot270", 1, 270, false, 100, {900, 640}, true, none},
    {"noflip-bottom",
     0,
     0,
     true,
     100,
     {1000, 700},
     true,
     [](TPcb& p, DrawOptions&) { p.NoFlip = 1; }},
    {"bw", 1, 0, true, 100, {1000, 700}, true, [](TPcb& p, DrawOptions&) { p.BlackWhite = 1; }},
    {"pads-vias",
     1,
     0,
     true,
     100,
     {1000, 700},
     true,
     [](TPcb&, DrawOptions& o) {
         o.ShowPads = true;
         o.ShowVias = true;
     }},
    {"pads-vias-bottom-bw",
     0,
     90,
     false,
     100,
     {800, 800},
     true,
     [](TPcb& p, DrawOptions& o) {
         p.BlackWhite = 1;
         o.ShowPads = true;
         o.ShowVias = true;
     }},
    {"desig", 1, 0, true, 100, {1000, 700}, true, [](TPcb& p, DrawOptions&) { p.ShowDesig = 1; }},
    {"values-bottom",
     0,
     0,
     true,
     100,
     {1000, 700},
     true,
     [](TPcb& p, DrawOptions& o) {
         p.ShowDesig = 1;
         o.ValuesTicked = true;
     }},
    {"lowlight",
     1,
     0,
     true,
     100,
     {1000, 700},
     true,
     [](TPcb&, DrawOptions& o) { o.Lowlight = true; }},
    {"no-wires-no-pins",
     1,
     0,
     true,
     100,
     {1000, 700},
     true,
     [](TPcb&, DrawOptions& o) {
         o.ShowWires = false;
         o.WiresTicked = false;
         o.ShowPins = false;
     }},
    {"middle-layer", 2, 0, true, 100, {1000, 700}, true, none},
    {"small-window", 1, 0, true, 100, {317, 211}, true, none},
    {"zoom250",
     1,
     0,
     true,
     250,
     {600, 400},
     false,
     [](TPcb& p, DrawOptions& o) {
         p.ShowDesig = 1;
         o.ShowVias = true;
     }},
    {"zoom600", 1, 0, true, 600, {500, 350}, false, none},
    {"zoom600-bottom-values",
     0,
     270,
     false,
     600,
     {400, 300},
     false,
     [](TPcb& p, DrawOptions& o) {
         p.ShowDesig = 1;
         o.ValuesTicked = true;
         o.ShowPads = true;
     }},
};

// args[0] is the layout and args[1] the output folder. Returns 2 for a usage error and 1 when the
// load fails or an image cannot be written.
int runRender(const QStringList& args) {
    if (args.size() < 2)
        return 2;
    const QString dir = args[1];
    QStringList options = args.mid(2);
    // "--quick" is removed here so that the remaining options reach load() unchanged.
    const bool quick = options.removeAll("--quick") > 0;
    // The result of mkpath is not checked; a folder that cannot be made shows up later as a failed
    // save.
    QDir().mkpath(dir);
    const auto loaded = load(args[0], options);
    if (loaded->result.outcome != LoadOutcome::Loaded) {
        std::fprintf(stderr, "not loaded: %s\n", qPrintable(loaded->result.error));
        return 1;
    }
    Board& board = *loaded->board;
    // Counts only the images actually rendered. The full set numbers its 19 views 00 to 18 and
    // then writes "19-top-all.png" and "20-rot180-bottom-all.png"; with --quick the 16 quick views
    // take 00 to 15 and the two all-layer images become 16 and 17.
    int n = 0;
    const auto render = [&](const View& v, bool allLayers) {
        TPcb pcb;
        // Layer 0 stands for the bottom layer, which is the layer count.
        pcb.Layer = v.layer == 0 ? board.LayerCount : std::min(v.layer, board.LayerCount);
        pcb.Rotation = v.optimal ? OptimalRotation(board) : v.rotation;
        pcb.Zoom = static_cast<float>(v.zoom) / 100.0f;
        DrawOptions o;
        // Defaults set before adjust, so a view such as "no-wires-no-pins" can turn them off.
        o.ShowPins = true;
        o.ShowWires = true;
        o.WiresTicked = true;
        o.LayerPanelActive = true;
        v.adjust(pcb, o);
        // Applied after adjust, so a board with hidden values overrides a view that ticks them.
        if (board.ValuesHidden)
            o.ValuesTicked = false;
        std::vector<std::uint8_t> shown;
        // Saves each layer's Shown flag and shows them all. The flags are restored right after
        // drawing, before the save is checked, so later views see the layers as loaded.
        if (allLayers) {
            for (Index i = 0; i < board.LayerList.size(); ++i) {
                shown.push_back(board.LayerList[i].Shown);
                board.LayerList[i].Shown = 1;
            }
        }
        const QImage image = renderLayerImage(board, pcb, v.window, o);
        for (std::size_t i = 0; i < shown.size(); ++i)
            board.LayerList[static_cast<Index>(i)].Shown = shown[i];
        const QString file = QStringLiteral("%1/%2-%3%4.png")
                                 .arg(dir)
                                 .arg(n++, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(v.name), allLayers ? "-all" : "");
        // A failed view stops the run; images already written stay in the folder.
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "cannot render %s\n", qPrintable(file));
            return false;
        }
        return true;
    };
    for (const View& v : kViews) {
        if (quick && !v.quick)
            continue;
        if (!render(v, false))
            return 1;
    }
    // Every graphic layer ticked, on two views.
    if (!render(kViews[0], true) || !render(kViews[4], true))
        return 1;
    return 0;
}

} // namespace

// Picks the offscreen platform unless one is already set, so the tool runs without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops the program name; the first remaining argument is the command.
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    int status = 2;
    if (command == "dump")
        status = runDump(args);
    else if (command == "render")
        status = runRender(args);
    // Status 2 covers both an unknown or missing command and a subcommand's own usage error.
    if (status == 2)
        std::fputs("usage: parvix-identity dump PATH [--neutral NAME] [--bom NAME] "
                   "[--hide-values] [--sha256] [-o FILE]\n"
                   "       parvix-identity render PATH OUTDIR [--neutral NAME] [--bom NAME] "
                   "[--quick]\n",
                   stderr);
    return status;
}
