// The command-line tool as a script uses it: the real binary on generated layouts.

#include "boardgen.h"
#include "core/export/partlist.h"
#include "core/io/archivesettings.h"
#include "core/load/loadsequence.h"
#include "core/query/hover.h"
#include "core/query/pick.h"
#include "core/query/search.h"
#include "core/render/viewgeometry.h"
#include "support/tableedit.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace parvix;

namespace {

// One run of the tool: its exit status and every byte it wrote to standard output and standard
// error. The -1 stays only in a CliRun built without a run.
struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the tool's binary, whose path the build supplies as PARVIX_CLI, with the test's own
// environment. It reads both outputs only after the process ends, so a command's whole output
// arrives at once.
CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(PARVIX_CLI), args);
    // Waits at most 120000 ms, two minutes, for a command to finish.
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

/// A run of `program` (a copy of the tool, say) with `environment` added to the test's own.
CliRun run(const QString& program, const QStringList& args,
           const QProcessEnvironment& environment = {}) {
    // Starts `program` rather than the built tool, so a test can run a copy placed elsewhere.
    QProcess p;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // The added variables replace any of the same name, so a test can set LD_DEBUG without losing
    // PATH or the rest.
    all.insert(environment);
    p.setProcessEnvironment(all);
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Reads standard output as one JSON object. Where the output is empty or not an object,
// QJsonDocument gives an empty object, so every key read from it is undefined and compares as
// empty or false.
QJsonObject json(const CliRun& r) {
    return QJsonDocument::fromJson(r.out).object();
}

// Each test gets a fresh temporary folder that is removed with the fixture. Every layout, image,
// report and notes file the tests write goes into it.
class Cli : public ::testing::Test {
protected:
    // Writes the generated layout as loose files and returns the path of its neutral file; the
    // folder is that path's absolutePath().
    QString folder(gen::Options o) { return test::writeLayout(o, dir.path(), false); }
    // The same layout packed into an archive named `name`. The default extension differs from
    // ".zip", and BomPrintsThePartListWithCrLf passes "board.zip" to cover both.
    QString archive(gen::Options o, const QString& name = "board.zip-px") {
        return test::writeLayout(o, dir.path(), true, name);
    }
    /// A generated layout without a bill of materials, and the name of a pin of its net GND.
    std::pair<QString, QString> layoutWithGndPin() {
        // Without a bill, no parts-list messages come into the answers the callers compare.
        gen::Options o;
        o.bom = false;
        const QString path = folder(o);
        // The net is asked for in lower case, and the tool answers with the board's own spelling
        // "GND".
        const CliRun net = cli({"info", path, "--net", "gnd"});
        // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function and can only
        // be used in functions that return void.
        EXPECT_EQ(net.exitCode, 0) << net.err.toStdString();
        // The first pin listed for the net, such as "U3-2"; callers take the designator from the
        // text before its first '-'.
        return {path, json(net)["net"].toObject()["pins"].toArray().first().toString()};
    }
    // Deleted with the fixture, so no test sees another's files.
    QTemporaryDir dir;
};

// Runs the same checks once for each layout form from test::allLayoutForms(). Each form sets the
// file naming and whether the layout is packed into an archive.
class CliForms : public Cli, public ::testing::WithParamInterface<test::LayoutForm> {};

// The generator's counts go in and the same counts must come back in `info`'s JSON, for every
// naming and packing.
TEST_P(CliForms, InfoReportsTheWholeBoard) {
    gen::Options o;
    o.naming = GetParam().naming;
    o.layers = 5;
    o.parts = 10;
    o.pins = 30;
    o.vias = 7;
    o.lines = 200;
    // The form decides whether the tool opens loose files or an archive; the expected answers are
    // the same either way.
    const QString path = GetParam().archive ? archive(o) : folder(o);
    // Names the bill and a net in one call, so the answer also carries the bill's file name, its
    // messages and the net's details.
    const CliRun r = cli({"info", path, "--bom", "board.BOM", "--net", "GND"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = json(r);
    // The neutral file's name depends on the naming scheme, so the expectation comes from the
    // generator itself.
    EXPECT_EQ(j["neutral_file"].toString(), QString::fromStdString(gen::neutralName(o)));
    EXPECT_EQ(j["bom_file"].toString(), "board.BOM");
    EXPECT_EQ(j["layer_count"].toInt(), 5);
    EXPECT_EQ(j["layer_names"].toArray().size(), 5);
    EXPECT_EQ(j["pins"].toInt(), 30);
    EXPECT_EQ(j["vias"].toInt(), 7);
    EXPECT_EQ(j["components"].toInt(), 10);
    EXPECT_EQ(j["net_lines"].toInt(), 200);
    EXPECT_EQ(j["outline_elements"].toInt(), 40); // four sides a part
    EXPECT_TRUE(j["wires_enabled"].toBool());
    // Only the shape is checked: a two-element point. The coordinates depend on the generated
    // geometry.
    EXPECT_EQ(j["board_min"].toArray().size(), 2);
    EXPECT_EQ(j["graphic_layers"].toArray().first().toObject()["text"].toString(),
              "* BOARD GEOMETRY-OUTLINE");
    EXPECT_EQ(j["net"].toObject()["name"].toString(), "GND");
    EXPECT_FALSE(j["messages"].toArray().isEmpty()); // the bill names a part the board lacks
}

INSTANTIATE_TEST_SUITE_P(Layouts, CliForms, ::testing::ValuesIn(test::allLayoutForms()),
                         [](const auto& p) { return std::string(p.param.name); });

// Looks up one pin and then its part, checking that each answer points back to the other.
TEST_F(Cli, PinAndPartDetails) {
    const auto [path, pinName] = layoutWithGndPin();
    // A pin name is the designator, a '-', then the pin number: "R4-1" gives "R4".
    const QString designator = pinName.section('-', 0, 0);

    // The lower-cased name must still find the pin, and the answer spells it as the board does.
    // --hide-values must be reported back as values_hidden.
    const CliRun r = cli({"info", path, "--pin", pinName.toLower(), "--hide-values"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = json(r);
    EXPECT_TRUE(j["values_hidden"].toBool());
    const QJsonObject pin = j["pin"].toObject();
    EXPECT_EQ(pin["name"].toString(), pinName);
    EXPECT_EQ(pin["net"].toString(), "GND");
    EXPECT_EQ(pin["part"].toString(), designator);
    const CliRun part = cli({"info", path, "--part", designator});
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    EXPECT_EQ(json(part)["part"].toObject()["designator"].toString(), designator);
    // Four outline elements for one part, matching the forty for ten parts above.
    EXPECT_EQ(json(part)["part"].toObject()["outline_elements"].toInt(), 4);
}

// The `bom` command prints the parts list as text with CR LF line ends, from an archive named
// "board.zip".
TEST_F(Cli, BomPrintsThePartListWithCrLf) {
    gen::Options o;
    o.parts = 5;
    o.pins = 10;
    const QString path = archive(o, "board.zip");
    const CliRun r = cli({"bom", path, "--bom", "board.BOM"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Splitting on '\n' alone leaves each line's '\r' at its end, which is why the second line is
    // compared with a trailing "\r".
    const QList<QByteArray> lines = r.out.split('\n');
    // Only the start is compared: the rest of the line varies from run to run.
    EXPECT_TRUE(lines[0].startsWith("BOM list - extracted by Parvix2002 on "));
    EXPECT_EQ(lines[1], "        using the neutral file board_rte.txt\r");
    // The column line holds the eleven captions, Designator through Angle, separated by tabs.
    EXPECT_TRUE(r.out.contains("Designator\tNFPartNo\tRem\tType\tHousing\tParameter 1\tParameter "
                               "2\tX-Coord\tY-Coord\tLayer\tAngle\r\n"));
    // The generated bill names a part the board lacks, and the list reports it with this marker
    // line.
    EXPECT_TRUE(r.out.contains("* Found in BOM, but not in neutral file*"));
    EXPECT_FALSE(r.out.contains("\n\n")); // every line ends in CR LF
}

// `--sort N` orders the rows as a click on column N would. Column 7 is "X-Coord", counting
// Designator as 0.
TEST_F(Cli, BomSortedByAClickedColumn) {
    gen::Options o;
    o.parts = 12;
    o.pins = 24;
    const QString path = folder(o);
    // The rows after the column line, as the parts list held them.
    const auto rowsOf = [](const QByteArray& out) {
        std::vector<BomRow> rows;
        const QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
        for (qsizetype i = lines.indexOf(bomColumnCaptions().join('\t')) + 1;
             i > 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
            QStringList fields = lines[i].split('\t');
            // The first field is the designator and becomes the row's caption; the other ten
            // fields stay in order.
            const QString caption = fields.takeFirst();
            rows.push_back(BomRow{caption, fields});
        }
        return rows;
    };
    // Without --sort the rows come in designator order, the reference for the other runs.
    const CliRun byDesignator = cli({"bom", path, "--bom", "board.BOM"});
    const CliRun byX = cli({"bom", path, "--bom", "board.BOM", "--sort", "7"});
    ASSERT_EQ(byX.exitCode, 0) << byX.err.toStdString();
    const std::vector<BomRow> shown = rowsOf(byX.out);
    ASSERT_EQ(shown.size(), rowsOf(byDesignator.out).size());
    // Twelve parts give enough rows for the order by X to differ from the designator order.
    ASSERT_GT(shown.size(), 5u);
    // By "X-Coord" as text, ties in designator order: sorting the rows again changes nothing,
    // and the order is not the designators' own.
    std::vector<BomRow> again = shown;
    // Sorting again by the same column must leave the rows as they are, which checks that the tool
    // used this order, ties included.
    sortBomRowsAsViewed(again, 7);
    EXPECT_EQ(again, shown);
    EXPECT_NE(shown, rowsOf(byDesignator.out));
    // Column 0 is Designator, so sorting by it reproduces the default order.
    EXPECT_EQ(rowsOf(cli({"bom", path, "--bom", "board.BOM", "--sort", "0"}).out),
              rowsOf(byDesignator.out));

    // "11" is one past the last of the eleven columns 0 to 10, "-1" is below the first, and "x" is
    // no number. All three are usage errors, status 2.
    for (const char* wrong : {"11", "-1", "x"}) {
        // No --bom here: the column is refused whether or not a bill is named.
        const CliRun r = cli({"bom", path, "--sort", wrong});
        EXPECT_EQ(r.exitCode, 2) << wrong;
        EXPECT_TRUE(r.err.startsWith("error: --sort wants a column from 0 to 10"))
            << r.err.toStdString();
    }
}

// The special name "(Do not use BOM)" is accepted whether or not the layout has a bill, and it
// leaves bom_file empty.
TEST_F(Cli, DoNotUseBomIsAlwaysAChoice) {
    for (const bool withBom : {true, false}) {
        gen::Options o;
        o.bom = withBom;
        // A separate folder for each round, so the layout with a bill and the one without share no
        // files.
        QTemporaryDir own;
        // The third argument packs the layout: the one with a bill is an archive and the one
        // without is loose files, so both forms are covered.
        const QString path = test::writeLayout(o, own.path(), withBom);
        const CliRun r = cli({"info", path, "--bom", "(Do not use BOM)"});
        ASSERT_EQ(r.exitCode, 0) << withBom << r.err.toStdString();
        EXPECT_EQ(json(r)["bom_file"].toString(), "") << withBom;
    }
    // A bill of materials named where there is none is still refused.
    gen::Options o;
    o.bom = false;
    // Naming a real bill file on a layout that has none is a runtime failure, status 1, not a
    // usage error.
    const CliRun r = cli({"info", folder(o), "--bom", "board.BOM"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("there is none")) << r.err.toStdString();
}

// `render` picks its output format from the file's extension, and each of the three must produce a
// file of real size.
TEST_F(Cli, RenderWritesTheFormats) {
    const QString path = folder(gen::Options{});
    for (const char* ext : {"png", "pdf", "svg"}) {
        const QString out = dir.filePath(QStringLiteral("layer.") + ext);
        // Draws layer 4 with designators at 400x300 pixels, the same request for every format.
        const CliRun r =
            cli({"render", path, "--layer", "4", "--desig", "--size", "400x300", "-o", out});
        ASSERT_EQ(r.exitCode, 0) << ext << r.err.toStdString();
        // More than 100 bytes: a real image, not an empty or stub file.
        EXPECT_GT(QFileInfo(out).size(), 100) << ext;
    }
}

// Runtime failures give status 1 with an "error: " line on standard error and nothing on standard
// output; argument mistakes give status 2.
TEST_F(Cli, ErrorsGoToStandardErrorWithAnExitStatus) {
    gen::Options o;
    // This naming writes the neutral file next to companion tables such as board_pad.txt.
    o.naming = gen::Naming::RteTxt;
    const QString path = folder(o);
    // With that companion gone the load fails, and the tool must pass the loader's message
    // through.
    QFile::remove(dir.filePath("board_pad.txt"));
    CliRun r = cli({"info", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("No equivalent wire-file found")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("error: ")) << r.err.toStdString();

    // A path that does not exist.
    r = cli({"info", dir.filePath("missing.zip")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error: File not found: ")) << r.err.toStdString();
    // A device is there, but is no file: said so.
    r = cli({"info", "/dev/zero"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error: \"/dev/zero\" is not a regular file"))
        << r.err.toStdString();

    // An unknown option is a usage error, status 2, unlike a failing load.
    r = cli({"info", path, "--bogus"});
    EXPECT_EQ(r.exitCode, 2);

    // A --neutral name that matches no file fails, and the message names it so the user can see
    // which.
    r = cli({"info", path, "--neutral", "other_rte.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("other_rte.txt")) << r.err.toStdString();
}

// A layout's folder opens through its neutral file, as though that file had been named; a folder
// without a neutral file is named in the error.
TEST_F(Cli, AFolderOpensAsItsNeutralFile) {
    // The neutral file's path and its folder's path must give the same `info` output, byte for
    // byte.
    const QString path = folder(gen::Options{});
    const CliRun viaFile = cli({"info", path});
    const CliRun viaFolder = cli({"info", QFileInfo(path).absolutePath()});
    ASSERT_EQ(viaFolder.exitCode, 0) << viaFolder.err.toStdString();
    EXPECT_EQ(viaFolder.out, viaFile.out);

    // A folder with a text file in it but no neutral file.
    const QString other = dir.filePath("notes");
    ASSERT_TRUE(QDir().mkpath(other));
    QFile note(other + "/readme.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    const CliRun r = cli({"info", other});
    EXPECT_EQ(r.exitCode, 1);
    // The error quotes the folder's path.
    const QString expected = "error: No neutral file found in folder \"" + other + "\"";
    EXPECT_TRUE(r.err.startsWith(expected.toUtf8())) << r.err.toStdString();
}

// A name cannot forge a line of the message, a long list of candidates is cut with a count,
// and the choice still takes the real name.
TEST_F(Cli, CandidateMessagesShowNamesEscapedAndLongListsCut) {
    // Builds an archive with 1046 candidate neutral files, one of them named with a newline. The
    // messages must escape the newline and cut the list after twenty names.
    gen::Options o;
    o.naming = gen::Naming::Rte;
    // The newline plus "error: " would start a second, forged error line if it were printed raw.
    o.base = "odd\nerror: forged";
    o.bom = false;
    std::vector<gen::File> files = gen::generate(o);
    // The message spells the newline as backslash-n. With this naming the neutral file is the base
    // name plus ".RTE".
    QStringList shown{"odd\\nerror: forged.RTE"};
    // 1045 more candidates, b0001.rte to b1045.rte: arg(i, 4, 10, '0') pads to four digits, so 7
    // gives "b0007.rte".
    for (int i = 1; i <= 1045; ++i) {
        const QString name = QStringLiteral("b%1.rte").arg(i, 4, 10, QLatin1Char('0'));
        files.push_back({name.toStdString(), "A!\r\n"});
        // The odd name plus b0001 to b0019 makes the twenty names the message shows.
        if (shown.size() < 20)
            shown << name;
    }
    const QString path = dir.filePath("many.zip");
    gen::writeZip(path.toStdString(), files);
    // 1046 candidates minus 20 shown leaves 1026, written with a thousands comma as "1,026 more".
    // The line ends in one newline.
    const QString list = shown.join(", ") + ", and 1,026 more\n";
    // For each argument list, the exit status and the whole of standard error: an empty `err`
    // means nothing may be written there.
    const struct {
        QStringList args;
        int exit;
        QString err;
    } cases[] = {
        {{"info", path}, 1, "error: Several neutral files; choose one with --neutral: " + list},
        {{"info", path, "--neutral", "none\n.rte"},
         1,
         "error: No neutral file \"none\\n.rte\" to choose; the candidates are: " + list},
        {{"info", path, "--neutral", QString::fromStdString(gen::neutralName(o))}, 0, ""},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        // Compared as a whole, not with contains, so an extra line, such as a forged one, fails.
        EXPECT_EQ(r.err.toStdString(), c.err.toStdString());
        if (c.exit == 0) {
            // In the JSON the name comes back with its real newline: JSON escapes it and parsing
            // restores it.
            EXPECT_EQ(json(r)["neutral_file"].toString(), "odd\nerror: forged.RTE");
        }
    }
}

// `--find` with a part or a pin, and `render` marking a net and a find result in a dark red
// highlight.
TEST_F(Cli, FindReportsThePinsAndThePartAndRenderDrawsNetAndFind) {
    const auto layout = layoutWithGndPin();
    // Named copies, not a structured binding: a lambda below uses the path.
    const QString path = layout.first;
    const QString pinName = layout.second;
    const QString designator = pinName.section('-', 0, 0);

    // The "x=" prefix with a lower-cased designator finds the part by its whole name, together
    // with all its pins.
    const CliRun part = cli({"info", path, "--find", "x=" + designator.toLower()});
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    const QJsonObject found = json(part)["find"].toObject();
    EXPECT_EQ(found["part"].toString(), designator);
    EXPECT_TRUE(found["pins"].toArray().contains(pinName));
    // Every pin found must belong to that part, so its name starts with the designator and '-'.
    for (const QJsonValue p : found["pins"].toArray())
        EXPECT_TRUE(p.toString().startsWith(designator + "-")) << p.toString().toStdString();

    // A pin's own name finds only that pin, with no part.
    const QJsonObject pin =
        json(cli({"info", path, "--find", pinName.toLower()}))["find"].toObject();
    EXPECT_EQ(pin["pins"].toArray(), QJsonArray{pinName});
    EXPECT_TRUE(pin["part"].isNull());
    // A name on nothing finds no pins and no part, but the "find" object is still there.
    const QJsonObject none = json(cli({"info", path, "--find", "NOTHING"}))["find"].toObject();
    EXPECT_TRUE(none["pins"].toArray().isEmpty());
    EXPECT_TRUE(none["part"].isNull());

    // The highlight's dark red (styles 8 and 2) with the net, none without it.
    const auto darkRed = [&](const QStringList& extra) {
        const QString out = dir.filePath("net.png");
        // Each call overwrites the same net.png, so every count is of the latest image only.
        const CliRun r = cli(QStringList{"render", path, "--size", "300x200", "-o", out} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // RGB32 gives each pixel an opaque alpha, so pixel() can be compared with qRgb, which also
        // sets alpha to 0xff.
        const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0x80, 0, 0);
        return n;
    };
    // A plain drawing has no pixel of that colour, so any counted later come from the highlight.
    EXPECT_EQ(darkRed({}), 0);
    // With the GND net marked, drawn through the board, and an empty find, dark red appears.
    EXPECT_GT(darkRed({"--net", "gnd", "--look-through", "--find", "NOTHING"}), 0);
}

// --- hover and pick ---

/// The layout loaded here as the command-line tool loads it, with the view of its defaults.
struct LoadedView {
    // The board as GlobFileOpen filled it; the pins, vias and names come from here.
    Board board;
    // The view settings: layer, rotation, zoom and, after fitView, the surface size and scale.
    TPcb pcb;
    // Rotation is in degrees and zoom in percent, the same units the tool's --rotation and --zoom
    // take.
    LoadedView(const QString& path, int layer, int rotation, int zoom) {
        // Answers any question the loader asks without a user.
        test::ScriptedInteraction ui;
        LoadContext context;
        // EXPECT, not ASSERT: the check sits in a constructor, which ASSERT cannot return from.
        EXPECT_EQ(GlobFileOpen(board, path, ui, context, {}).outcome, LoadOutcome::Loaded);
        pcb.Layer = layer;
        pcb.Rotation = rotation;
        // Percent to factor: 250 becomes 2.5.
        pcb.Zoom = static_cast<float>(zoom) / 100.0f;
        // Fitted to 640x480, the --size the hover, pick and map tests pass to the tool, so both
        // sides compute the same mapping.
        fitView(pcb, board, QSize(640, 480));
    }
    // Board coordinates to the pixel of this view, through the same PixelMap the tool uses.
    QPoint pixelOf(const TPinPoint& p) const { return PixelMap(pcb)(p.X, p.Y); }
    // Pin names are stored as 8-bit text and read back as Latin-1.
    QString nameOf(Index pin) const {
        return QString::fromLatin1(board.PinStore[static_cast<std::size_t>(pin)].PinName);
    }
};

// For points near many pins, `hover` must give the same pin, distance and hit as the core's
// nearestPinWalk on an identically loaded view.
TEST_F(Cli, HoverAnswersAsTheSearchDoesAtEveryPoint) {
    gen::Options o;
    o.layers = 4;
    o.parts = 30;
    o.pins = 120;
    const QString path = folder(o);
    // Layer 4, rotation 90, zoom 250: the same view as the --layer, --rotation and --zoom
    // arguments below.
    const LoadedView v(path, 4, 90, 250);
    QStringList lines;
    std::vector<QPoint> points;
    // Every seventh pin gives a point: pins 0, 7, 14 and so on.
    for (std::size_t k = 0; k < v.board.PinStore.size(); k += 7) {
        // Offsets x by k % 60 - 30, from -30 to +29, and y by 20. Pin 7 gets (-23, 20) and pin 35
        // gets (5, 20), so some points land within the hit distance and some do not.
        const QPoint p = v.pixelOf(v.board.PinStore[k]) + QPoint(int(k % 60) - 30, 20);
        points.push_back(p);
        // Odd k writes "x,y" and even k writes "x y", so the points file is read in both forms.
        lines << (k % 2 ? QStringLiteral("%1,%2") : QStringLiteral("%1 %2")).arg(p.x()).arg(p.y());
    }
    const QString file = dir.filePath("points.txt");
    // The file ends with an empty line, which the reader must accept. writeFile's returned path is
    // empty when writing fails.
    ASSERT_FALSE(test::writeFile(file, (lines.join('\n') + "\n\n").toStdString()).isEmpty());
    const QStringList view{"--layer", "4",   "--rotation", "90",
                           "--zoom",  "250", "--size",     "640x480"};
    // --at adds one point far off the board after the file's points, so results hold one more
    // entry than `points`.
    const CliRun r = cli(QStringList{"hover", path} + view +
                         QStringList{"--points", file, "--at", "-9000,-9000"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = json(r);
    // The surface and scale in the answer must match the locally fitted view, or the pixel
    // comparisons below would not line up.
    EXPECT_EQ(j["surface"].toArray(), (QJsonArray{v.pcb.Width, v.pcb.Height}));
    EXPECT_DOUBLE_EQ(j["scale"].toDouble(), v.pcb.Scale);
    const QJsonArray results = j["results"].toArray();
    ASSERT_EQ(results.size(), qsizetype(points.size()) + 1);
    int hits = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const QJsonObject res = results[qsizetype(k)].toObject();
        // The reference answer for the same pixel on the same view.
        const HoverResult walk = nearestPinWalk(v.board, v.pcb, points[k].x(), points[k].y());
        // Layer 4 has pins, so every point has a nearest pin.
        ASSERT_NE(walk.Pin, kNone);
        EXPECT_EQ(res["at"].toArray(), (QJsonArray{points[k].x(), points[k].y()}));
        EXPECT_EQ(res["pin"].toString(), v.nameOf(walk.Pin));
        EXPECT_EQ(res["distance"].toInt(), walk.Distance);
        // A hit is a distance of 50 or less.
        EXPECT_EQ(res["hit"].toBool(), walk.Distance <= 50);
        hits += res["hit"].toBool();
    }
    // At least one point must fall within range, so the hit branch is really checked.
    EXPECT_GT(hits, 0);
    // The far point is no hit, yet it still reports the nearest pin's net as a string.
    const QJsonObject far = results.last().toObject();
    EXPECT_FALSE(far["hit"].toBool());
    EXPECT_TRUE(far["net"].isString());

    // The reference walk answers the same; detached, the far point is a hit.
    const CliRun linear = cli(QStringList{"hover", path} + view +
                              QStringList{"--points", file, "--at", "-9000,-9000", "--linear"});
    EXPECT_EQ(linear.out, r.out);
    // --detached drops the view arguments. The far point then counts as a hit, and --timing writes
    // one line to standard error.
    const CliRun detached = cli({"hover", path, "--detached", "--timing", "--at", "-9000,-9000"});
    ASSERT_EQ(detached.exitCode, 0) << detached.err.toStdString();
    EXPECT_TRUE(json(detached)["results"].toArray()[0].toObject()["hit"].toBool());
    // The timing line is the only thing on standard error, with three decimals of milliseconds,
    // such as "hover: 1 queries in 0.042 ms".
    EXPECT_TRUE(QRegularExpression("^hover: 1 queries in \\d+\\.\\d{3} ms\n$")
                    .match(QString::fromLatin1(detached.err))
                    .hasMatch())
        << detached.err.toStdString();
}

// With only one-pin parts, no pin reaches inner layer 2, so a hover there has no pin, net or
// distance.
TEST_F(Cli, HoverOnALayerWithoutPinsFindsNothing) {
    gen::Options o;
    o.layers = 3;
    o.parts = 4;
    o.pins = 4; // one-pin parts: none of them goes through the board
    // --detached, and the point is simply (10, 10).
    const CliRun r = cli({"hover", folder(o), "--layer", "2", "--detached", "--at", "10,10"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject res = json(r)["results"].toArray()[0].toObject();
    EXPECT_TRUE(res["pin"].isNull());
    EXPECT_TRUE(res["net"].isNull());
    EXPECT_TRUE(res["distance"].isNull());
    EXPECT_FALSE(res["hit"].toBool());
}

// For presses on a pin, on a via and off the board, `pick` must select what the core's pickAt
// selects on the same view.
TEST_F(Cli, PickTellsWhatEachPressSelects) {
    gen::Options o;
    o.layers = 2;
    o.parts = 10;
    o.pins = 30;
    o.vias = 20;
    const QString path = folder(o);
    // Layer 1, rotation 0, zoom 300. The view arguments below carry no --layer; the local view
    // stands on layer 1.
    const LoadedView v(path, 1, 0, 300);
    const TPinPoint* pin = nullptr;
    // The first pin whose layer span includes layer 1, so it can be picked on that layer.
    for (const TPinPoint& p : v.board.PinStore)
        if (!pin && p.FirstLayer <= 1 && 1 <= p.LastLayer)
            pin = &p;
    ASSERT_NE(pin, nullptr);
    const TViaPoint& via = v.board.ViaStore.front();
    // A few pixels off the pin's centre, so the pick must allow for a nearby press rather than an
    // exact one.
    const QPoint pinAt = v.pixelOf(*pin) + QPoint(3, -3);
    // One pixel off the first via's centre.
    const QPoint viaAt = PixelMap(v.pcb)(via.X, via.Y) + QPoint(1, 1);
    const auto pressAt = [](QPoint p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
    // --vias makes vias pickable, which the second press needs.
    const QStringList view{"--rotation", "0", "--zoom", "300", "--size", "640x480", "--vias"};
    const CliRun r =
        cli(QStringList{"pick", path} + view +
            QStringList{"--at", pressAt(pinAt), "--at", pressAt(viaAt), "--at", "-50,-50"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray results = json(r)["results"].toArray();
    ASSERT_EQ(results.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QPoint at = k == 0 ? pinAt : k == 1 ? viaAt : QPoint(-50, -50);
        // The local pick for the same pixel; each JSON field is compared with it.
        const PickResult expected = pickAt(v.board, v.pcb, at.x(), at.y(), {true, true});
        const QJsonObject res = results[k].toObject();
        // The pin field is null exactly when the core picks no pin, and otherwise names that pin.
        EXPECT_EQ(res["pin"].isNull(), expected.lastPin() == kNone) << k;
        if (expected.lastPin() != kNone) {
            EXPECT_EQ(res["pin"].toString(), v.nameOf(expected.lastPin()));
        }
        EXPECT_EQ(res["via"].isNull(), expected.lastVia() == kNone) << k;
        // The net is null only when nothing at all is picked.
        EXPECT_EQ(res["net"].isNull(), expected.empty()) << k;
    }
    // The press near the pin selects a pin, the press near the via gives the via's two
    // coordinates, and the press off the board selects nothing.
    EXPECT_FALSE(results[0].toObject()["pin"].isNull());
    const QJsonArray viaXY = results[1].toObject()["via"].toArray();
    ASSERT_EQ(viaXY.size(), 2);
    EXPECT_TRUE(results[2].toObject()["net"].isNull());

    const CliRun noPins =
        cli(QStringList{"pick", path} + view + QStringList{"--no-pins", "--at", pressAt(pinAt)});
    EXPECT_TRUE(json(noPins)["results"].toArray()[0].toObject()["pin"].isNull());
}

// Argument mistakes end with status 2 and unusable inputs with status 1; each writes its reason to
// standard error and nothing to standard output.
TEST_F(Cli, HoverAndPickRefuseWhatMakesNoSense) {
    const QString path = folder(gen::Options{});
    const QString bad = dir.filePath("bad.txt");
    test::writeFile(bad, "10 10\nten,20\n");
    const struct {
        QStringList args;
        int exit;
        const char* message;
    } cases[] = {
        {{"hover", path}, 2, "no points"},
        {{"hover", path, "--at", "10;20"}, 2, "--at wants X,Y"},
        {{"hover", path, "--at", "10,20", "--bogus"}, 2, "unexpected argument --bogus"},
        {{"hover", path, "--points", bad}, 1, "line 2"},
        {{"hover", path, "--points", dir.filePath("none.txt")}, 1, "Cannot read"},
        {{"hover", path, "--layer", "9", "--at", "1,1"}, 1, "Layer 9 is not on this board"},
        {{"pick", path}, 2, "no points"},
        {{"pick", path, "--zoom", "700", "--at", "1,1"}, 2, "--zoom wants"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// --- search ---

TEST_F(Cli, SearchAnswersAsTheIndexDoes) {
    gen::Options o;
    o.parts = 30;
    o.pins = 50; // parts of one and two pins: capacitors, resistors and inductors with values
    const QString path = folder(o);
    Board board;
    test::ScriptedInteraction ui;
    LoadContext context;
    ASSERT_EQ(GlobFileOpen(board, path, ui, context, {}).outcome, LoadOutcome::Loaded);
    // Built from the same load as the tool's, so both search the same names.
    const SearchIndex index(board);

    // Every result as the core finds it, in its order, with what the tool adds to each kind.
    for (const QStringList& query :
         {QStringList{"c1"}, QStringList{"1", "--limit", "7"}, QStringList{"=gnd"},
          QStringList{"value:*"}, QStringList{"type:c"}, QStringList{"-1", "--limit", "3"}}) {
        SCOPED_TRACE(query.join(' ').toStdString());
        const CliRun r = cli(QStringList{"search", path} + query);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject j = json(r);
        // With options, the limit is the third word: {"1", "--limit", "7"} gives 7. A lone query
        // takes the default of 200.
        const std::size_t limit = query.size() > 1 ? query[2].toUInt() : 200;
        const SearchAnswer expected = index.search(query[0].toStdString(), limit);
        // Each query must find something, or the loop below would check nothing.
        EXPECT_GT(expected.Count, 0u);
        EXPECT_EQ(j["count"].toInteger(), static_cast<qint64>(expected.Count));
        EXPECT_FALSE(j.contains("suggestions"));
        const QJsonArray results = j["results"].toArray();
        ASSERT_EQ(static_cast<std::size_t>(results.size()), expected.Hits.size());
        for (std::size_t k = 0; k < expected.Hits.size(); ++k) {
            const SearchHit& hit = expected.Hits[k];
            const QJsonObject got = results[static_cast<qsizetype>(k)].toObject();
            EXPECT_EQ(got["kind"].toString().toStdString(), kindName(hit.Kind));
            EXPECT_EQ(got["name"].toString().toStdString(), index.name(hit));
            // Rank 0, 1 and 2 are written as "whole", "start" and "elsewhere".
            EXPECT_EQ(got["rank"].toString(),
                      QStringList({"whole", "start", "elsewhere"})[static_cast<int>(hit.Rank)]);
            QJsonArray parts;
            // The parts the index ties to the hit, as names, for the kinds that carry parts.
            for (const Index part : index.partsOf(hit))
                parts.append(QString::fromStdString(board.CompList.name(part)));
            switch (hit.Kind) {
            case SearchKind::Part:
                EXPECT_EQ(got["value"].toString().toStdString(), board.CompList[hit.Item].Value);
                // A part carries four keys: kind, name, rank and value.
                EXPECT_EQ(got.size(), 4);
                break;
            case SearchKind::Pin: {
                const TPinPoint& pin = board.PinStore[static_cast<std::size_t>(hit.Item)];
                EXPECT_EQ(got["net"].toString().toStdString(),
                          board.NetList[static_cast<std::size_t>(pin.Net)].Name);
                // A pin carries a single part, which must be the one part the index gives.
                EXPECT_EQ(QJsonArray{got["part"]}, parts);
                break;
            }
            case SearchKind::Net:
                // A net carries only kind, name and rank.
                EXPECT_EQ(got.size(), 3);
                break;
            default:
                // Any other kind lists its parts, and the list must not be empty.
                EXPECT_EQ(got["parts"].toArray(), parts);
                EXPECT_FALSE(parts.isEmpty());
            }
        }
    }

    // Nothing found: the names near the query; hidden values are neither found nor shown.
    const QJsonObject near = json(cli({"search", path, "gnx"}));
    EXPECT_EQ(near["count"].toInt(), 0);
    EXPECT_TRUE(near["results"].toArray().isEmpty());
    EXPECT_EQ(near["suggestions"].toArray().first().toString(), "GND");
    // With values hidden, a part is still found by its name, but its answer has no value key.
    const QJsonObject hidden = json(cli({"search", path, "--hide-values", "part:c1"}));
    EXPECT_GT(hidden["count"].toInt(), 0);
    EXPECT_FALSE(hidden["results"].toArray().first().toObject().contains("value"));
    // A type filter needs values, so with them hidden it finds nothing.
    EXPECT_EQ(json(cli({"search", path, "--hide-values", "type:c"}))["count"].toInt(), 0);
    // A character the board's 8-bit names cannot hold finds nothing (not what "?" finds).
    EXPECT_EQ(json(cli({"search", path, "=G?D"}))["count"].toInt(), 1);
    // Ω cannot be stored in the board's 8-bit names, so it must match nothing rather than act like
    // "?".
    EXPECT_EQ(json(cli({"search", path, QString::fromUtf8("=G\u03A9D")}))["count"].toInt(), 0);
    // An empty query finds nothing and offers no suggestions.
    const QJsonObject empty = json(cli({"search", path, ""}));
    EXPECT_EQ(empty["count"].toInt(), 0);
    EXPECT_TRUE(empty["suggestions"].toArray().isEmpty());
}

// --named answers with the single part, pin or net whose whole name, in any case, equals the
// query, spelled as the board spells it.
TEST_F(Cli, SearchNamedGivesThePartPinOrNetAWholeNameNames) {
    const QString path = folder(gen::Options{});
    Board board;
    test::ScriptedInteraction ui;
    LoadContext context;
    ASSERT_EQ(GlobFileOpen(board, path, ui, context, {}).outcome, LoadOutcome::Loaded);
    // The first part's name, and then the first of its pins, as the names to look up.
    const QString part = QString::fromStdString(board.CompList.name(0));
    QString pin;
    board.forEachPin([&](const TPinPoint& p) {
        if (pin.isEmpty() && p.PartIndex == 0)
            pin = QString::fromStdString(p.PinName);
    });
    // Part 0 must have a pin, or the pin case would test nothing.
    ASSERT_FALSE(pin.isEmpty());
    const struct {
        // The query.
        QString name;
        // The kind the answer must name.
        const char* kind; // null: names nothing
        // The board's spelling the answer must give.
        QString spelled;
    } cases[] = {
        {part.toLower(), "part", part}, {pin.toLower(), "pin", pin}, {"gnd", "net", "GND"},
        {"=gnd", nullptr, {}},          {"gn?", nullptr, {}},        {"", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const CliRun r = cli({"search", path, c.name, "--named"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // "named" is null when nothing is named, and otherwise an object with kind and name.
        const QJsonValue named = json(r)["named"];
        if (!c.kind) {
            EXPECT_TRUE(named.isNull());
            continue;
        }
        EXPECT_EQ(named["kind"].toString(), c.kind);
        EXPECT_EQ(named["name"].toString(), c.spelled);
    }
}

// Each refusal gives its status, a message on standard error, and no output.
TEST_F(Cli, SearchRefusesWhatMakesNoSense) {
    const QString path = folder(gen::Options{});
    const struct {
        QStringList args;
        int exit;
        const char* message;
    } cases[] = {
        {{"search", path}, 2, "missing QUERY"},
        {{"search", path, "u1", "u2"}, 2, "unexpected argument u2"},
        {{"search", path, "u1", "--bogus"}, 2, "unexpected argument --bogus"},
        {{"search", path, "u1", "--limit"}, 2, "missing value for --limit"},
        {{"search", path, "u1", "--limit", "-1"}, 2, "--limit wants a whole number"},
        {{"search", dir.filePath("none.txt"), "u1"}, 1, "none.txt"},
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// --- map and side by side ---

TEST_F(Cli, MapCarriesPointsToTheOtherViewThroughTheBoard) {
    gen::Options o;
    o.parts = 20;
    o.pins = 80;
    const QString path = folder(o);
    // The same views as "--from 1,90,300" and "--to 4, 0, 200": layer, rotation and zoom, here
    // from the top to the bottom layer.
    const LoadedView top(path, 1, 90, 300);
    const LoadedView bottom(path, 4, 0, 200);
    const TPinPoint& pin = top.board.PinStore.front();
    // The first pin's pixel in the top view, the first point mapped.
    const QPoint at = top.pixelOf(pin);
    const CliRun r =
        cli({"map", path, "--from", "1,90,300", "--to", "4, 0, 200", "--size", "640x480", "--at",
             QStringLiteral("%1,%2").arg(at.x()).arg(at.y()), "--at", "-5000,10"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = json(r);
    EXPECT_EQ(j["to"].toObject()["surface"].toArray(),
              (QJsonArray{bottom.pcb.Width, bottom.pcb.Height}));
    const QJsonArray results = j["results"].toArray();
    ASSERT_EQ(results.size(), 2);
    const QJsonObject onPin = results[0].toObject();
    EXPECT_EQ(onPin["at"].toArray(), (QJsonArray{at.x(), at.y()}));
    const QJsonArray board = onPin["board"].toArray();
    // Within a pixel of the pin, in board units.
    EXPECT_NEAR(board[0].toDouble(), pin.X, 1.0 / top.pcb.Scale);
    EXPECT_NEAR(board[1].toDouble(), pin.Y, 1.0 / top.pcb.Scale);
    const QJsonArray to = onPin["to"].toArray();
    const QPoint mark = bottom.pixelOf(pin);
    // The mapped pixel in the bottom view must be within one pixel of where that view draws the
    // pin.
    EXPECT_LE(std::abs(to[0].toInt() - mark.x()), 1);
    EXPECT_LE(std::abs(to[1].toInt() - mark.y()), 1);
    EXPECT_TRUE(onPin["inside"].toBool());
    // The far point maps but is reported as outside.
    EXPECT_FALSE(results[1].toObject()["inside"].toBool());

    // Optimal and 100 % are the defaults of a view.
    const CliRun plain = cli({"map", path, "--from", "1", "--to", "4", "--at", "100,100"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    // The default rotation is whatever OptimalRotation gives for this board.
    EXPECT_EQ(json(plain)["from"].toObject()["rotation"].toInt(), OptimalRotation(top.board));

    // The arguments after "map PATH" in each case, the status, and the text standard error must
    // contain.
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } wrong[] = {
        {{"--to", "4", "--at", "1,1"}, 2, "both views"},
        {{"--from", "1", "--to", "4"}, 2, "no points"},
        {{"--from", "1,45", "--to", "4", "--at", "1,1"}, 2, "--from: --rotation wants"},
        {{"--from", "1,0,700", "--to", "4", "--at", "1,1"}, 2, "--zoom wants"},
        {{"--from", "1,0,100,5", "--to", "4", "--at", "1,1"}, 2, "LAYER[,ROTATION[,ZOOM]]"},
        {{"--from", "1", "--to", "4", "--at", "1;1"}, 2, "--at wants X,Y"},
        {{"--from", "1", "--to", "9", "--at", "1,1"}, 1, "Layer 9 is not on this board"},
    };
    for (const auto& c : wrong) {
        const CliRun bad = cli(QStringList{"map", path} + c.args);
        EXPECT_EQ(bad.exitCode, c.exitCode) << c.says;
        EXPECT_TRUE(bad.err.contains(c.says)) << bad.err.toStdString();
        EXPECT_TRUE(bad.out.isEmpty());
    }
}

// --side-by-side draws two layers next to each other. Each half must equal a separate render of
// that layer with the same view, with an 8-pixel grey gap between them.
TEST_F(Cli, SideBySideDrawsBothLayersAsTheirWindowsShowThem) {
    const QString path = folder(gen::Options{});
    // Rotation and zoom are fixed so that the single renders and the combined render use the same
    // view.
    const QStringList view{"--size", "400x300", "--rotation", "0", "--zoom", "150"};
    const QString both = dir.filePath("both.png");
    const CliRun r = cli(QStringList{"render", path, "--side-by-side", "-o", both} + view);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString top = dir.filePath("top.png");
    const QString bottom = dir.filePath("bottom.png");
    // Layers 1 and 4, each drawn alone: the left and right halves the combined image must hold.
    ASSERT_EQ(cli(QStringList{"render", path, "--layer", "1", "-o", top} + view).exitCode, 0);
    ASSERT_EQ(cli(QStringList{"render", path, "--layer", "4", "-o", bottom} + view).exitCode, 0);
    const QImage whole(both);
    const QImage left(top);
    const QImage right(bottom);
    ASSERT_FALSE(left.isNull());
    // The width adds an 8-pixel gap between the halves, and the height is that of one side.
    ASSERT_EQ(whole.size(), QSize(left.width() + 8 + right.width(), left.height()));
    // Converted to the single render's format before comparing, so only the pixels count.
    EXPECT_EQ(whole.copy(QRect(QPoint(0, 0), left.size())).convertToFormat(left.format()), left);
    EXPECT_EQ(whole.copy(QRect(QPoint(left.width() + 8, 0), right.size()))
                  .convertToFormat(right.format()),
              right);
    // A pixel inside the gap, 3 pixels past the left half, is mid-grey.
    EXPECT_EQ(whole.pixel(left.width() + 3, left.height() / 2), qRgb(128, 128, 128));
    EXPECT_NE(left, right) << "the sides differ: the bottom is mirrored and shows its own layer";

    // Other layers; the vector formats.
    for (const char* ext : {"png", "svg", "pdf"}) {
        const QString out = dir.filePath(QStringLiteral("inner.") + ext);
        const CliRun inner =
            cli(QStringList{"render", path, "--side-by-side", "--layers", "2,3", "-o", out} + view);
        ASSERT_EQ(inner.exitCode, 0) << ext << inner.err.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 100) << ext;
    }
    // --layers without --side-by-side is a usage error, status 2.
    const CliRun lonely = cli({"render", path, "--layers", "2,3", "-o", both});
    EXPECT_EQ(lonely.exitCode, 2);
    EXPECT_TRUE(lonely.err.contains("it wants --side-by-side")) << lonely.err.toStdString();
    const CliRun missing =
        cli({"render", path, "--side-by-side", "--layers", "1,7", "-o", dir.filePath("x.png")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("Layer 7 is not on this board")) << missing.err.toStdString();
    // The failed render leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
}

// --- notes ---

TEST_F(Cli, NotesImportARoundAndExportItFromAMovedLayout) {
    gen::Options o;
    o.bom = false;
    // The layout goes into a subfolder of its own, so that the folder can be renamed later.
    QString path = test::writeLayout(o, dir.filePath("layout"), false);
    const CliRun gnd = cli({"info", path, "--net", "GND"});
    ASSERT_EQ(gnd.exitCode, 0) << gnd.err.toStdString();
    const QString pinName = json(gnd)["net"].toObject()["pins"].toArray().first().toString();
    const QString layoutDir = QFileInfo(path).absolutePath();
    // All names in the layout's folder, hidden ones too, so that anything the import wrote there
    // would show.
    const QStringList before = QDir(layoutDir).entryList(QDir::AllEntries | QDir::Hidden);
    // The data folder's name holds a space.
    const QString data = dir.filePath("notes data");
    // A header and two CR LF rows: a pin with a 0.6 diode reading and 10 % tolerance, and the net
    // "gnd" with R 0 and no tolerance.
    const QString round = test::writeFile(
        dir.filePath("round.csv"), "point,kind,expected,tolerance\r\n" + pinName.toStdString() +
                                       ",diode,0.6,10%\r\n" + "gnd,R,0\r\n");

    const CliRun imported = cli({"notes", path, "--import", round, "--data-dir", data});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // Two rows imported, and two notes in the file afterwards.
    EXPECT_EQ(json(imported)["imported"].toInt(), 2);
    EXPECT_EQ(json(imported)["notes"].toInt(), 2);
    const QString notesFile = json(imported)["notes_file"].toString();
    EXPECT_TRUE(notesFile.startsWith(data + "/"));
    // The layout's folder is unchanged: the notes went only into the data folder.
    EXPECT_EQ(QDir(layoutDir).entryList(QDir::AllEntries | QDir::Hidden), before);

    // The layout's folder moved: its notes are found all the same.
    const QString moved = dir.filePath("moved");
    ASSERT_TRUE(QDir().rename(layoutDir, moved));
    // The same neutral file name, now inside the moved folder.
    path = moved + "/" + QFileInfo(path).fileName();
    const QString csv = dir.filePath("out.csv");
    // The .csv extension selects CSV output; .json selects JSON further down.
    const CliRun exported = cli({"notes", path, "--data-dir", data, "--export", csv});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The moved layout finds the same notes file.
    EXPECT_EQ(json(exported)["notes_file"].toString(), notesFile);
    const std::string text = test::readFile(csv);
    // The pin row has no measurement yet, followed by the expected value and tolerance from the
    // round.
    EXPECT_NE(text.find("pin," + pinName.toStdString() + ",not measured,,,,,,0.6,10%"),
              std::string::npos)
        << text;
    // The net keeps the lower-case name it was imported under.
    EXPECT_NE(text.find("net,gnd,"), std::string::npos) << text;

    const QString jsonOut = dir.filePath("out.json");
    ASSERT_EQ(cli({"notes", path, "--data-dir", data, "--export", jsonOut}).exitCode, 0);
    const QJsonArray notes =
        QJsonDocument::fromJson(QByteArray::fromStdString(test::readFile(jsonOut)))
            .object()["notes"]
            .toArray();
    ASSERT_EQ(notes.size(), 2);
    // Index 1 holds the pin's diode note, the only row that had a diode reading, so the net's note
    // comes first.
    EXPECT_EQ(notes[1].toObject()["diode"].toObject()["expected"].toDouble(), 0.6);
}

// A round with bad lines is refused as a whole, and each error is named as "file:line:".
TEST_F(Cli, NotesRefuseABadRoundNamingItsLines) {
    const auto [path, pinName] = layoutWithGndPin();
    const QString data = dir.filePath("data");
    const QString round = test::writeFile(
        dir.filePath("bad.csv"), pinName.toStdString() + ",V,3.3\nNO-SUCH-PIN,V,1\ngnd,amps\n");
    const CliRun r = cli({"notes", path, "--import", round, "--data-dir", data});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains((round + ":2: no pin or net named \"NO-SUCH-PIN\"").toUtf8()))
        << r.err.toStdString();
    // Both bad lines are reported, not only the first.
    EXPECT_TRUE(r.err.contains((round + ":3: unknown kind").toUtf8())) << r.err.toStdString();
    EXPECT_FALSE(QDir(data).exists()); // nothing imported, nothing written

    // This export request is a usage error, status 2.
    EXPECT_EQ(cli({"notes", path, "--export", dir.filePath("x.txt")}).exitCode, 2);
    // A round file that does not exist is a runtime failure, status 1.
    EXPECT_EQ(
        cli({"notes", path, "--import", dir.filePath("missing.csv"), "--data-dir", data}).exitCode,
        1);
}

// Help asked for goes to standard output with status 0. Without a command, the same text goes to
// standard error with status 2.
TEST_F(Cli, HelpGoesToStandardOutputAndNoCommandIsAUsageError) {
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: parvix-cli info PATH")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("parvix-cli render PATH [--layer N]")); // each command's lines
    EXPECT_TRUE(help.out.contains("parvix-cli pick PATH"));
    EXPECT_TRUE(help.out.contains("parvix-cli search PATH"));
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    // "-h" prints the same text as "--help".
    EXPECT_EQ(cli({"-h"}).out, help.out);

    const CliRun none = cli({});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    // Standard error carries the help text unchanged.
    EXPECT_EQ(none.err, help.out);

    const CliRun unknown = cli({"draw"});
    EXPECT_EQ(unknown.exitCode, 2);
    // An unknown command gets one error line and then the help text.
    EXPECT_EQ(unknown.err, "error: unknown command draw\n" + help.out);
}

/// A copy of a layout's folder in `to` with the tables changed by `edit` (file name, table).
QString editedCopy(const QString& from, const QString& to, const QString& neutral,
                   const std::function<void(const QString&, test::TableText&)>& edit) {
    // mkpath also creates missing parent folders, and succeeds if the folder is already there.
    QDir().mkpath(to);
    // Only the folder's files are copied, not its subfolders.
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        std::string bytes = test::readFile(from + "/" + name);
        // Only ".txt" files are parsed as tables and passed to `edit`; every other file is copied
        // byte for byte.
        if (name.endsWith(".txt")) {
            test::TableText table(bytes);
            edit(name, table);
            bytes = table.bytes();
        }
        test::writeFile(to + "/" + name, bytes);
    }
    // The copy's neutral file, named as in the original.
    return to + "/" + neutral;
}

// Adds `by` to a numeric table field and writes the sum with three decimals: "12.5" shifted by 80
// gives "92.500". std::stod throws on a field with no number.
std::string shifted(const std::string& field, double by) {
    return QString::number(std::stod(field) + by, 'f', 3).toStdString();
}

// The same layout twice: nothing to tell, status 0, in every format.
TEST_F(Cli, DiffOfALayoutWithItself) {
    gen::Options o;
    o.bom = false;
    const QString path = folder(o);
    // The same neutral file as old and new.
    CliRun r = cli({"diff", path, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("The layouts are the same")) << r.out.toStdString();
    // A neutral file against its own folder is also the same layout, since a folder opens through
    // its neutral file.
    r = cli({"diff", path, QFileInfo(path).absolutePath(), "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(json(r)["equal"].toBool());
    r = cli({"diff", path, path, "--csv"});
    EXPECT_EQ(r.exitCode, 0);
    // With no changes, the CSV has only its header line.
    EXPECT_EQ(r.out, "category,kind,item,layer,old,new\n");
}

// The real sample against a copy with a part moved and a pin re-wired: status 1, and the two
// changes in the summary, the JSON and the CSV; the HTML report needs nothing from outside.
TEST_F(Cli, DiffOfTheSampleWithTwoEdits) {
    // A real four-layer layout kept with the tests.
    const QString sample = test::dataPath("samples/real-4layer");
    // Filled in by the edit lambda: the re-wired pin's name and its old and new nets, used in the
    // expectations.
    std::string pin, from, to;
    // A part drawn in the wiring table, moved; a pin of another part, re-wired.
    const std::string part =
        test::TableText(test::readFile(sample + "/board_sym.txt")).find([](test::TableText::Row r) {
            return r["CLASS"] == "PACKAGE GEOMETRY";
        })["REFDES"];
    const QString edited =
        editedCopy(sample, dir.filePath("edited"), "board_rte.txt",
                   [&](const QString& name, test::TableText& t) {
                       // The re-wiring is done in the wiring table only.
                       if (name == "board_rte.txt") {
                           test::TableText::Row p = t.find([&](test::TableText::Row r) {
                               // A GND3 pin that belongs to a part, other than the moved one, so
                               // the pin change and the part move stay separate.
                               return r["CLASS"] == "PIN" && r["NET_NAME"] == "GND3" &&
                                      !r["REFDES"].empty() && r["REFDES"] != part;
                           });
                           // Pin names in the tool's output are "REFDES-PIN_NUMBER".
                           pin = p["REFDES"] + "-" + p["PIN_NUMBER"];
                           from = p["NET_NAME"];
                           to = "VMBATT3";
                           p["NET_NAME"] = to;
                       }
                       // Every table that places the part, by REFDES and SYM_X, moves it 80 units
                       // in X. Where the table also has PIN_X, its pins move with it.
                       if (t.hasColumn("REFDES") && t.hasColumn("SYM_X"))
                           t.forEachRow([&](test::TableText::Row r) {
                               if (r["REFDES"] == part) {
                                   r["SYM_X"] = shifted(r["SYM_X"], 80);
                                   if (t.hasColumn("PIN_X"))
                                       r["PIN_X"] = shifted(r["PIN_X"], 80);
                               }
                           });
                   });
    // Checked after the copy, and part is empty if no row matched.
    ASSERT_FALSE(part.empty());
    const QString older = sample + "/board_rte.txt";
    const QStringList load = {"--bom", "board.BOM"}; // for both layouts

    // Status 1 means the layouts differ; 0 means they match, and 2 means an error.
    CliRun r = cli(QStringList{"diff", older, edited} + load);
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString summary = QString::fromUtf8(r.out);
    // A moved part is listed with its designator followed by a point.
    EXPECT_TRUE(summary.contains(QString::fromStdString("part moved: " + part + ": (")))
        << summary.toStdString();
    EXPECT_TRUE(
        summary.contains(QString::fromStdString("pin net: " + pin + ": " + from + " -> " + to)))
        << summary.toStdString();

    r = cli(QStringList{"diff", older, edited, "--json"} + load);
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QJsonObject j = json(r);
    EXPECT_FALSE(j["equal"].toBool());
    const QJsonArray parts = j["parts"].toArray();
    ASSERT_EQ(parts.size(), 1);
    const QJsonObject p = parts[0].toObject();
    EXPECT_EQ(p["designator"].toString().toStdString(), part);
    EXPECT_EQ(p["changes"].toArray(), QJsonArray{"moved"});
    // The new x minus the old x is the 80-unit shift, within 0.001.
    EXPECT_NEAR(p["new"].toObject()["x"].toDouble() - p["old"].toObject()["x"].toDouble(), 80,
                1e-3);
    const QJsonArray pins = j["pins"].toArray();
    ASSERT_EQ(pins.size(), 1);
    EXPECT_EQ(pins[0].toObject()["pin"].toString().toStdString(), pin);
    EXPECT_EQ(pins[0].toObject()["old_net"].toString().toStdString(), from);
    EXPECT_EQ(pins[0].toObject()["new_net"].toString().toStdString(), to);
    // Only the two edits show: no net, copper, track or via changes.
    for (const char* list : {"nets", "copper", "tracks", "vias"})
        EXPECT_TRUE(j[list].toArray().isEmpty()) << list;
    EXPECT_FALSE(j["outline_changed"].toBool());

    r = cli(QStringList{"diff", older, edited, "--csv"} + load);
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Skipping empty parts drops the element after the last newline.
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // The header plus one row for each edit.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "category,kind,item,layer,old,new");
    // Points hold a comma: quoted.
    const QRegularExpression movedRow(QString::fromStdString(
        "^part,moved," + part + R"re(,,"\([-0-9.]+, [-0-9.]+\)","\([-0-9.]+, [-0-9.]+\)"$)re"));
    EXPECT_TRUE(movedRow.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // The pin row leaves the layer empty and gives the old net, then the new.
    EXPECT_EQ(lines[2].toStdString(), "pin,net," + pin + ",," + from + "," + to);

    const QString report = dir.filePath("report.html");
    r = cli(QStringList{"diff", older, edited, "--html", report} + load);
    ASSERT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QString html = QString::fromStdString(test::readFile(report));
    // None of these appear, in any case, so the report loads nothing from another file or site.
    for (const char* outside : {"http:", "https:", "//", "src=", "href=", "@import", "url("})
        EXPECT_FALSE(html.contains(QLatin1String(outside), Qt::CaseInsensitive)) << outside;
    EXPECT_TRUE(html.contains("<h2 id='part'>Parts</h2>"));
    EXPECT_TRUE(html.contains("<h2 id='pin'>Pins</h2>"));
    EXPECT_TRUE(html.contains(QString::fromStdString("<td>" + pin + "</td>")));
    // Both revisions of the moved part are drawn.
    EXPECT_EQ(html.count("<svg"), 2);
    // The drawings contain at least one circle or rectangle.
    EXPECT_TRUE(html.contains("<circle") || html.contains("<rect"));
}

// Unlike the other commands, `diff` also ends with status 2 for a missing layout or an unwritable
// report, since status 1 already means "the layouts differ".
TEST_F(Cli, DiffErrorsAreStatusTwo) {
    gen::Options o;
    o.bom = false;
    const QString path = folder(o);
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"diff", path}, "missing NEW"},
        {{"diff", path, path, path}, "unexpected argument"},
        {{"diff", path, path, "--tolerance", "-1"}, "--tolerance wants a positive number"},
        {{"diff", path, path, "--json", "--csv"}, "only one of"},
        {{"diff", path, dir.filePath("missing_rte.txt")}, "missing_rte.txt"},
        {{"diff", path, path, "--html", dir.filePath("no/such/folder/r.html")}, "Cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

#ifdef PARVIX_CLI_RENDER_MODULE
// What draws is a module of its own, loaded by `render` only: a tool without it answers every
// other command, and says what `render` misses.
TEST_F(Cli, EveryCommandButRenderRunsWithoutTheRenderModule) {
    // A copy of the tool alone in a new folder, so no module lies beside it.
    const QString alone = dir.filePath("alone/parvix-cli");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("alone")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARVIX_CLI), alone));
    const QString path = folder(gen::Options{});
    for (const QStringList& args :
         {QStringList{"info", path, "--list-nets"}, QStringList{"pick", path, "--at", "500,350"}}) {
        const CliRun withModule = cli(args);
        const CliRun without = run(alone, args);
        EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
        EXPECT_EQ(without.out, withModule.out) << args.first().toStdString();
    }
    // `render` from the copy fails with status 1, names the module, and says where it looked.
    const CliRun render = run(alone, {"render", path, "-o", dir.filePath("x.png")});
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_TRUE(render.err.startsWith("error: The render command needs the module " +
                                      QByteArray(PARVIX_CLI_RENDER_MODULE)))
        << render.err.toStdString();
    EXPECT_TRUE(render.err.contains(dir.filePath("alone").toUtf8())); // where it looked
    // The failed render leaves no image behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.png")));
}
#endif

#ifdef __GLIBC__
// Each command loads what it uses and no more: the graphics libraries only for `render` (and Qt PDF,
// which draws, for `schematic-find`), Qt PDF only for `schematic-find`, the ZIP library only for
// an archive (the dynamic loader lists every library it loads).
TEST_F(Cli, EachCommandLoadsOnlyTheLibrariesItUses) {
    // A loose layout and an archive, so that the ZIP library can be checked to load only for the
    // archive.
    const QString loose = folder(gen::Options{});
    const QString zipped = archive(gen::Options{});
    // For each command, whether the Qt GUI library and the ZIP library must appear among the
    // libraries loaded.
    const struct {
        QStringList args;
        bool graphics;
        bool zip;
    } cases[] = {
        {{"--help"}, false, false},
        {{"info", loose}, false, false},
        {{"bom", loose}, false, false},
        {{"hover", loose, "--at", "10,10"}, false, false},
        {{"search", loose, "u1"}, false, false},
        {{"diff", loose, loose, "--html", dir.filePath("r.html")}, false, false},
        {{"info", zipped}, false, true},
        {{"render", loose, "-o", dir.filePath("x.png")}, true, false},
        {{"render", zipped, "-o", dir.filePath("x.svg")}, true, true},
#ifdef PARVIX_CLI_SCHEMATIC_MODULE
        {{"schematic-find", test::dataPath("schematic/locked.pdf"), "U5", "--password-file",
          test::writeFile(dir.filePath("pdf-password"), "secret\n")},
         true,
         false},
#endif
    };
    QProcessEnvironment listFiles;
    // LD_DEBUG=files makes glibc's dynamic loader report each library it loads on standard error,
    // as lines containing "file=" and the library's name.
    listFiles.insert("LD_DEBUG", "files");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The real tool, with the loader's reports added to standard error.
        const CliRun r = run(QStringLiteral(PARVIX_CLI), c.args, listFiles);
        // `hover` is only checked for what it loads, whatever its exit status; every other command
        // must succeed.
        EXPECT_TRUE(r.exitCode == 0 || c.args.first() == "hover") << r.err.toStdString();
        // Matched on "file=libQt6Gui.so", so a mere mention of the name elsewhere on standard
        // error does not count.
        EXPECT_EQ(r.err.contains("file=libQt6Gui.so"), c.graphics);
        EXPECT_EQ(r.err.contains("libzip.so"), c.zip);
        // Qt PDF is expected only for `schematic-find`.
        EXPECT_EQ(r.err.contains("libQt6Pdf.so"), c.args.first() == "schematic-find");
    }
}
#endif

} // namespace
