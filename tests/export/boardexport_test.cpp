/*
 * Checks the board export against a hand-built four-layer board. The grouped and per-part bills of
 * materials, the placement list and the netlist are each written to a file by exportToFile and
 * read back through an external Python csv reader, so quoting and encoding are judged by a real
 * CSV parser. The fixture rebuilds the board in SetUp before every test, and csvRows is the one
 * path from options to parsed rows. Further tests cover guessUnits on the board's extent,
 * cancellation that leaves an existing file untouched, the file named in a write error, and which
 * paths isLayoutFile takes as the layout's own files.
 */
#include "core/errors.h"
#include "core/export/boardexport.h"
#include "core/export/ipc356.h"
#include "core/model/text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace parvix;

namespace {

// A small four-layer board made by hand: groups of equal value and part number with designators
// out of natural order, a part placed nowhere (0, 0) whose pins say where it is, one without
// pins, a designator and a value with commas and quotes, a part not to be placed, parts on both
// sides, a Latin-1 value, a long net name, through-hole and surface pins, through and blind vias.
struct PartSpec {
    const char* designator;
    const char* value;
    const char* partNumber;
    const char* type;
    float x, y;
    int side; // 1 top, 4 bottom
    int rotation;
};

// R3's part number NOTPLACED is the one the BOM tests expect to be marked yes under Do not place.
// U1 and D1 both sit at (0, 0), but only U1 has pins in kPins, so only U1 can take its position
// from them.
const PartSpec kParts[] = {
    {"R10", "10k", "P-100", "RES", 10, 20, 1, 90},
    {"R2", "10k", "P-100", "RES", 2, 20, 1, 0},
    {"R11", "10k", "P-100", "RES", 11, 20, 1, 0},
    {"R3", " ", "NOTPLACED", "RES", 3, 20, 1, 0},
    {"C1", "1,5\"uF", "C-\"15\"", "CAP", 5, 5, 4, 180},
    {"X,\"1\"", "4k7", "P-47", "", 7, 7, 1, 270},
    {"C2", "10\xB5" "F", "C-10", "CAP", 6, 6, 4, 0},
    {"U1", "MCU", "IC-1", "", 0, 0, 1, 0},
    {"D1", "LED", "D-1", "", 0, 0, 4, 0},
    {"R1", "10k", "P-100", "RES", 1, 20, 1, 0},
};

struct PinSpec {
    const char* name;
    const char* net;
    float x, y;
    const char* padStack;
    int side; // 1 top, 999 bottom
};

// Each pin name is a designator, a dash and a pin, which makeBoard splits with designatorOf to
// find the part. Only R2, U1 and C1 have pins, and C1's are on the bottom.
const PinSpec kPins[] = {
    {"R2-1", "GND", 1.5f, 20, "SMD", 1},
    {"R2-2", "VERY_LONG_NET_NAME_OF_THE_BOARD", 2.5f, 20, "SMD", 1},
    {"U1-1", "GND", 30, 40, "TH", 1},
    {"U1-2", "VERY_LONG_NET_NAME_OF_THE_BOARD", 34, 44, "TH", 1},
    {"C1-1", "GND", 5, 4.5f, "SMD", 999},
    {"C1-2", "N\xE9t", 5, 5.5f, "SMD", 999},
};

struct ViaSpec {
    const char* net;
    float x, y;
    const char* padStack;
};

// The GND via uses the through stack V and the other uses the blind stack BLIND, so two of the
// three nets have a via besides their pins.
const ViaSpec kVias[] = {{"GND", 12.5f, -3.25f, "V"}, {"N\xE9t", 8, 9, "BLIND"}};

void makeBoard(Board& board) {
    board.LayerCount = 4;
    for (const char* name : {"TOP", "IN1", "IN2", "BOTTOM"})
        board.LayerNameList.add(name);
    for (const PartSpec& p : kParts) {
        TComPoint c;
        c.Value = p.value;
        c.PartNumber = p.partNumber;
        c.PartName = p.type;
        c.X = p.x;
        c.Y = p.y;
        c.Side = p.side;
        c.Rotation = p.rotation;
        board.CompList.add(p.designator, c);
    }
    board.CompList.makeUnsorted();
    TPadStackInfo through;
    through.FirstLayer = 1;
    through.LastLayer = 4;
    through.Diameters = {0.6f, 0, 0, 0.6f};
    board.PadStackList.add("TH", through);
    board.PadStackList.add("V", through);
    TPadStackInfo blind;
    blind.FirstLayer = 1;
    blind.LastLayer = 2;
    blind.Diameters = {0.4f, 0.4f, 0, 0};
    board.PadStackList.add("BLIND", blind);
    // Each net is looked up before it is added, so each name is added once. Nets therefore take
    // their indices in order of first use: GND, the long name, then the Latin-1 one. The netlist
    // test relies on GND coming first.
    auto netOf = [&](const char* name) {
        const Index n = board.findNet(name);
        return n != kNone ? n : board.addNet(name);
    };
    for (const PinSpec& s : kPins) {
        TPinPoint pin;
        pin.PinName = s.name;
        pin.Net = netOf(s.net);
        pin.X = s.x;
        pin.Y = s.y;
        pin.PadStackName = s.padStack;
        pin.PartIndex = board.CompList.find(designatorOf(pin.PinName));
        // A bottom pin (side 999) spans from the last layer, 4, to 999, and a top pin spans from 1
        // to 1. The netlist's Side column is judged by FirstLayer == 1.
        pin.FirstLayer = s.side == 999 ? board.LayerCount : 1;
        pin.LastLayer = s.side == 999 ? 999 : 1;
        // Only TH pins are round; every other pad value is the same for all pins.
        pin.PadShape = std::string(s.padStack) == "TH" ? "CIRCLE" : "RECTANGLE";
        pin.PadWidth = 1.0f;
        pin.PadHeight = 0.5f;
        pin.PadAngle = -90;
        board.addPin(pin);
    }
    for (const ViaSpec& s : kVias) {
        TViaPoint via;
        via.Net = netOf(s.net);
        via.X = s.x;
        via.Y = s.y;
        // The via refers to its pad stack by index, so the stacks must already be added above.
        via.PadStackIndex = board.PadStackList.indexOf(s.padStack);
        board.addVia(via);
    }
    // This gives an extent of 40 by 50; the units-guessing test overwrites it.
    board.BoardMin = {0, -5};
    board.BoardMax = {40, 45};
}

class BoardExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The board is rebuilt for every test, so the parts added by the cancel test and the
        // extents set by the units test do not carry over.
        makeBoard(board);
    }

    /// The export written to a file and read back by Python's csv module: rows of fields.
    std::vector<QStringList> csvRows(const ExportOptions& options) {
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        // This uses EXPECT rather than ASSERT because an ASSERT cannot return from a function that
        // yields a value. A failed export therefore shows up as missing or wrong rows.
        EXPECT_EQ(exportToFile(board, options, path), ExportOutcome::Written);
        QProcess python;
        // The reader script named by PARVIX_READCSV gets the file's path and must print the rows
        // as a JSON array of arrays of strings.
        python.start(QStringLiteral(PARVIX_PYTHON), {QStringLiteral(PARVIX_READCSV), path});
        EXPECT_TRUE(python.waitForFinished(30000));
        const QByteArray out = python.readAllStandardOutput();
        // The script's standard error goes into the failure message, so a parse error can be read
        // there.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::vector<QStringList> rows;
        // Output that is not a JSON array yields no rows, which the tests' row-count checks then
        // reject.
        for (const QJsonValue& row : QJsonDocument::fromJson(out).array()) {
            QStringList fields;
            for (const QJsonValue& f : row.toArray())
                fields << f.toString();
            rows.push_back(fields);
        }
        return rows;
    }

    QTemporaryDir dir;
    Board board;
};

// Builds the expected text from Latin-1 bytes, one character per byte, to compare with what the
// reader decoded from the file.
QString latin1(const char* s) {
    return QString::fromLatin1(s);
}

// Parts with equal value and part number share one row. R1, R2, R10 and R11 (all 10k, P-100) give
// quantity 4, with designators in natural order joined by a comma and a space. R3 has the same
// type but another value, so it stands alone. Rows follow their first designator in natural order,
// and fields with commas and quotes must come back from the parser unchanged.
TEST_F(BoardExport, BomGroupsByValueAndPartNumberInNaturalOrder) {
    ExportOptions options;
    options.format = ExportFormat::Bom;
    const std::vector<QStringList> rows = csvRows(options);
    const std::vector<QStringList> expected = {
        {"Quantity", "Designators", "Value", "Part number", "Type", "Do not place"},
        {"1", "C1", "1,5\"uF", "C-\"15\"", "CAP", "no"},
        {"1", "C2", latin1("10\xB5" "F"), "C-10", "CAP", "no"},
        {"1", "D1", "LED", "D-1", "", "no"},
        {"4", "R1, R2, R10, R11", "10k", "P-100", "RES", "no"},
        {"1", "R3", " ", "NOTPLACED", "RES", "yes"},
        {"1", "U1", "MCU", "IC-1", "", "no"},
        {"1", "X,\"1\"", "4k7", "P-47", "", "no"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(BoardExport, BomPerPartHasEveryPartOnceInNaturalOrder) {
    ExportOptions options;
    options.format = ExportFormat::Bom;
    options.perPart = true;
    const std::vector<QStringList> rows = csvRows(options);
    // Expects one header row plus one row for each of the ten parts, including the part without
    // pins and the part not to be placed.
    ASSERT_EQ(rows.size(), std::size(kParts) + 1);
    EXPECT_EQ(rows[0], (QStringList{"Designator", "Value", "Part number", "Type", "Do not place"}));
    QStringList designators;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        designators << rows[r][0];
        const Index i = board.CompList.find(fromQString(rows[r][0]));
        ASSERT_NE(i, kNone) << rows[r][0].toStdString();
        const TComPoint& c = board.CompList[i];
        EXPECT_EQ(rows[r][1], toQString(c.Value));
        EXPECT_EQ(rows[r][2], toQString(c.PartNumber));
        EXPECT_EQ(rows[r][3], toQString(c.PartName));
        // Only R3's NOTPLACED part number marks a part not to be placed.
        EXPECT_EQ(rows[r][4], c.PartNumber == "NOTPLACED" ? "yes" : "no");
    }
    // Natural order puts R10 and R11 after R3, unlike plain string order.
    EXPECT_EQ(designators, (QStringList{"C1", "C2", "D1", "R1", "R2", "R3", "R10", "R11", "U1",
                                        "X,\"1\""}));
}

TEST_F(BoardExport, PlacementBySideThenNaturalOrderWithPinCentreForUnplacedParts) {
    struct Case {
        // When units are unset there are no millimetre columns. mm is millimetres per board unit:
        // a mil is 0.0254 mm, so R10 at x = 10 should show 0.254.
        std::optional<BoardUnit> units;
        double mm; // 0: no millimetre columns
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{BoardUnit::Mil, 0.0254},
                          Case{BoardUnit::Millimetre, 1.0}}) {
        SCOPED_TRACE(c.mm);
        ExportOptions options;
        options.format = ExportFormat::Placement;
        options.units = c.units;
        const std::vector<QStringList> rows = csvRows(options);
        QStringList header{"Designator", "Value", "Part number", "Type", "X", "Y"};
        if (c.mm > 0)
            header << "X (mm)" << "Y (mm)";
        header << "Rotation" << "Side" << "Position";
        ASSERT_EQ(rows.size(), std::size(kParts) + 1);
        EXPECT_EQ(rows[0], header);
        QStringList order;
        // The Rotation, Side and Position columns are found from the end, since the optional
        // millimetre columns shift them.
        const int n = static_cast<int>(header.size());
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const QStringList& row = rows[r];
            order << row[0];
            const Index i = board.CompList.find(fromQString(row[0]));
            ASSERT_NE(i, kNone);
            const TComPoint& part = board.CompList[i];
            float x = part.X;
            float y = part.Y;
            // U1's part sits at (0, 0), so its position is the centre of its pins, ((30 + 34) / 2,
            // (40 + 44) / 2) = (32, 42), marked as pins. D1 is also at (0, 0) but has no pins, so
            // it keeps its own position.
            if (row[0] == "U1") { // at 0, 0: the centre of its pins (30, 40) and (34, 44)
                x = 32;
                y = 42;
            }
            EXPECT_EQ(row[n - 1], row[0] == "U1" ? "pins" : "part") << row[0].toStdString();
            EXPECT_EQ(row[4].toFloat(), x) << row[0].toStdString();
            EXPECT_EQ(row[5].toFloat(), y) << row[0].toStdString();
            if (c.mm > 0) {
                EXPECT_NEAR(row[6].toDouble(), x * c.mm, 1e-4);
                EXPECT_NEAR(row[7].toDouble(), y * c.mm, 1e-4);
            }
            EXPECT_EQ(row[n - 3], QString::number(part.Rotation));
            EXPECT_EQ(row[n - 2], part.Side == 1 ? "top" : "bottom");
            EXPECT_EQ(row[1], toQString(part.Value));
        }
        // Top-side parts (side 1) come first in natural order, then bottom-side parts (side 4).
        EXPECT_EQ(order, (QStringList{"R1", "R2", "R3", "R10", "R11", "U1", "X,\"1\"", "C1", "C2",
                                      "D1"}));
    }
}

TEST_F(BoardExport, NetlistHasOnePinARowInTheModelsOrder) {
    ExportOptions options;
    options.format = ExportFormat::Netlist;
    // With inches, the millimetre columns are 25.4 times the coordinates.
    options.units = BoardUnit::Inch;
    const std::vector<QStringList> rows = csvRows(options);
    // Expects one row per stored pin, so vias are not listed.
    ASSERT_EQ(rows.size(), board.PinStore.size() + 1);
    EXPECT_EQ(rows[0], (QStringList{"Net", "Designator", "Pin", "X", "Y", "X (mm)", "Y (mm)",
                                    "Side"}));
    std::size_t r = 1;
    // Rows must follow the model's nets and, within each net, pinsOf's order.
    for (const TNetPoint& net : board.NetList) {
        for (const TPinPoint& pin : board.pinsOf(net)) {
            ASSERT_LT(r, rows.size());
            const QStringList& row = rows[r++];
            EXPECT_EQ(row[0], toQString(net.Name));
            // The export splits each pin name at its dash into the designator and pin columns.
            EXPECT_EQ(row[1] + "-" + row[2], toQString(pin.PinName));
            EXPECT_EQ(row[3].toFloat(), pin.X);
            EXPECT_EQ(row[4].toFloat(), pin.Y);
            EXPECT_NEAR(row[5].toDouble(), pin.X * 25.4, 1e-4);
            EXPECT_EQ(row[7], pin.FirstLayer == 1 ? "top" : "bottom");
        }
    }
    EXPECT_EQ(rows[1][0], "GND"); // nets in the model's order, first appearance first
}

TEST_F(BoardExport, GuessesUnitsFromTheBoardsExtent) {
    struct Case {
        float side;
        std::optional<BoardUnit> unit;
    };
    // Each side value sets an extent that is side wide and a third of it tall, centred on x = 0.
    // For example, 160 gives about 160 by 53.3, which is expected to read as millimetres; an empty
    // extent gives no guess.
    for (const Case& c : {Case{4.0f, BoardUnit::Inch}, Case{160.0f, BoardUnit::Millimetre},
                          Case{6000.0f, BoardUnit::Mil}, Case{250000.0f, BoardUnit::Micrometre},
                          Case{0.0f, std::nullopt}}) {
        board.BoardMin = {-c.side / 2, 0};
        board.BoardMax = {c.side / 2, c.side / 3};
        EXPECT_EQ(guessUnits(board), c.unit) << c.side;
    }
}

TEST_F(BoardExport, CancelLeavesNothingAndTheFileAsItWas) {
    const QString path = dir.filePath(QStringLiteral("old.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The progress callback cancels at once.
    std::atomic<bool> cancel{true};
    ExportControl control;
    std::uint64_t calls = 0;
    // Progress calls are counted to show that the export reports progress even on a run that
    // finishes.
    control.progress = [&](std::uint64_t, std::uint64_t) { ++calls; };
    control.cancel = &cancel;
    ExportOptions options;
    options.format = ExportFormat::Bom;
    options.perPart = true;
    // The board is small: the export checks the flag every 4096 rows, so it gets through...
    EXPECT_EQ(exportToFile(board, options, path, control), ExportOutcome::Written);
    EXPECT_GE(calls, 2u);
    // ...unless it is big enough to look.
    for (int i = 0; i < 5000; ++i) {
        TComPoint c;
        board.CompList.add("Z" + std::to_string(i), c);
    }
    {
        // The first export replaced the file, so the old content is written again before the
        // cancelled run.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_EQ(exportToFile(board, options, path, control), ExportOutcome::Cancelled);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    // Only old.csv remains, so no partial or temporary file survives the cancel.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.csv"});
}

TEST_F(BoardExport, AWriteThatFailsNamesTheFile) {
    // The folder does not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    ExportOptions options;
    try {
        exportToFile(board, options, path);
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The message must contain the full path, so the user can tell which file failed.
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

// The files a layout is read from, loose in a folder or in an archive, and files that only look
// like them.
TEST(LayoutFiles, AreTheLayoutsTablesWhereverTheyAreNamedAndNothingElse) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    Board loose;
    // The loose board is read from separate table files in one folder; the archived board is read
    // from one archive that serves as both containers.
    loose.NeuContainerPath = folder + QStringLiteral("/board_rte.txt");
    loose.BomContainerPath = folder + QStringLiteral("/board.BOM");
    Board archived;
    archived.NeuContainerPath = folder + QStringLiteral("/board.zip-px");
    archived.BomContainerPath = archived.NeuContainerPath;
    struct Case {
        const Board& board;
        QString path;
        bool layouts;
    };
    // A loose layout owns its named files and the _brd, _sym and _pad siblings of its _rte file in
    // the same folder. These match whatever their case and after .. is resolved. The same name in
    // another folder, or with another extension, does not count. An archived layout owns only the
    // archive itself.
    const Case cases[] = {
        {loose, folder + "/board_rte.txt", true},
        {loose, folder + "/BOARD_RTE.TXT", true},
        {loose, folder + "/board.BOM", true},
        {loose, folder + "/board_brd.txt", true},
        {loose, folder + "/board_sym.txt", true},
        {loose, folder + "/board_pad.txt", true},
        {loose, folder + "/other/../board_sym.txt", true},
        {loose, other + "/board_sym.txt", false},
        {loose, folder + "/board-bom.csv", false},
        {loose, folder + "/board_rte.txt.csv", false},
        {archived, folder + "/board.zip-px", true},
        {archived, folder + "/board_sym.txt", false},
        {archived, folder + "/board-bom.csv", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLayoutFile(c.board, c.path), c.layouts) << c.path.toStdString();
    // Existing files are compared as the file system resolves them.
    QFile neutral(loose.NeuContainerPath);
    ASSERT_TRUE(neutral.open(QIODevice::WriteOnly));
    neutral.close();
    // The link's own path is in other, where a plain file of that name would not count; only its
    // target makes it match.
    ASSERT_TRUE(QFile::link(loose.NeuContainerPath, other + "/link.txt"));
    EXPECT_TRUE(isLayoutFile(loose, other + "/link.txt"));
}

} // namespace
