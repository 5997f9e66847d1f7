/*
 * Tests writeIpc356, which writes a board as fixed-column IPC-D-356A records. The output holds a
 * comment, six header parameters, an alias for each net name too long for its field, one test
 * record per pin and via grouped by net, and a closing 999. Helpers write a small two-net board
 * into a buffer and cut records into the format's 1-based columns, so each test compares columns
 * rather than whole lines.
 */
#include "core/errors.h"
#include "core/export/ipc356.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

/// Columns `first` to `last` of a record, counted from 1 as the format counts them; blanks past
/// the record's end.
std::string columns(const std::string& record, std::size_t first, std::size_t last) {
    // Padding to 80 means a column past the end of a short record reads as blanks instead of
    // making substr throw.
    std::string padded = record;
    padded.resize(std::max<std::size_t>(padded.size(), 80), ' ');
    return padded.substr(first - 1, last - first + 1);
}

std::vector<std::string> records(const Board& board, BoardUnit units, const QString& job) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ExportOptions options;
    options.format = ExportFormat::Ipc356;
    options.units = units;
    options.jobName = job;
    EXPECT_EQ(writeIpc356(board, options, buffer), ExportOutcome::Written);
    std::vector<std::string> lines;
    // Records are split on line feeds; since each record ends with one, the last piece is empty
    // and is dropped.
    for (const QByteArray& line : buffer.data().split('\n'))
        lines.push_back(line.toStdString());
    EXPECT_EQ(lines.back(), ""); // every record ends with a line break
    lines.pop_back();
    return lines;
}

/// A board of two nets with every kind of record: a long net name, a through-hole pin, surface
/// pins on both sides, a through via and a blind via, a negative coordinate.
Board testBoard() {
    Board board;
    board.LayerCount = 4;
    TComPoint part;
    part.Rotation = 180;
    part.Side = 4;
    board.CompList.add("C1", part);
    part.Rotation = 90;
    part.Side = 1;
    board.CompList.add("CONNECTOR12", part); // cut to six columns
    board.CompList.makeUnsorted();
    // The through stack reaches layers 1 to 4 and the blind stack layers 1 to 2, which its via's
    // access column shows as A01.
    TPadStackInfo through{1, 4, {0.6f, 0, 0, 0.6f}};
    TPadStackInfo blind{1, 2, {0, 0.4f, 0, 0}};
    board.PadStackList.add("TH", through);
    board.PadStackList.add("BLIND", blind);
    const Index gnd = board.addNet("GND");
    const Index longNet = board.addNet("A_NET_NAME_OF_20_CHR");
    auto pin = [&](const char* name, Index net, float x, float y, const char* stack, int side,
                   const char* shape, int padAngle) {
        TPinPoint p;
        p.PinName = name;
        p.Net = net;
        p.X = x;
        p.Y = y;
        p.PadStackName = stack;
        // side is the pin's last layer: 1 for top, or 999 for bottom, where the first layer is 4.
        p.FirstLayer = side == 999 ? 4 : 1;
        p.LastLayer = side;
        p.PadShape = shape;
        p.PadWidth = 1.2f;
        p.PadHeight = 0.8f;
        p.PadAngle = padAngle;
        // The part is found by the part of the name before the dash.
        p.PartIndex = board.CompList.find(std::string(name).substr(0, std::string(name).find('-')));
        board.addPin(p);
    };
    // Each list holds its newest record first.
    pin("CONNECTOR12-12345", gnd, 300, 400, "TH", 1, "CIRCLE", -90);
    pin("C1-1", gnd, 5, -4.5f, "SMD", 999, "RECTANGLE", 0);
    pin("C1-2", longNet, 5, 5.5f, "SMD", 999, "RECTANGLE", 270);
    board.addVia(TViaPoint{gnd, 12.5f, -3.25f, kNone, board.PadStackList.indexOf("TH")});
    board.addVia(TViaPoint{longNet, 8, 9, kNone, board.PadStackList.indexOf("BLIND")});
    return board;
}

TEST(Ipc356, HeaderParametersInTheirColumns) {
    const std::vector<std::string> r = records(testBoard(), BoardUnit::Mil, "board.zip-px");
    ASSERT_GE(r.size(), 7u);
    // A C in column 1 marks the comment record.
    EXPECT_EQ(columns(r[0], 1, 1), "C");
    const std::vector<std::pair<std::string, std::string>> parameters = {
        {"JOB", "board.zip-px"}, {"CODE", "00"},  {"UNITS", "CUST 0"},
        {"DIM", "N"},            {"VER", "IPC-D-356A"}, {"IMAGE", "PRIMARY"}};
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        SCOPED_TRACE(r[i + 1]);
        EXPECT_EQ(columns(r[i + 1], 1, 3), "P  ");
        std::string name = parameters[i].first;
        // Parameter names are padded to six columns, 4 to 9, and the value starts at column 10.
        name.resize(6, ' ');
        EXPECT_EQ(columns(r[i + 1], 4, 9), name);
        EXPECT_EQ(r[i + 1].substr(9), parameters[i].second);
    }
    EXPECT_EQ(r.back(), "999");
    for (const std::string& line : r)
        EXPECT_LE(line.size(), 80u) << line;
}

TEST(Ipc356, TestRecordsFieldByField) {
    const std::vector<std::string> r = records(testBoard(), BoardUnit::Mil, "job");
    // After the comment and six parameters: the long name's alias, then the nets' records.
    ASSERT_EQ(r.size(), 1u + 6u + 1u + 5u + 1u);
    EXPECT_EQ(columns(r[7], 1, 3), "P  ");
    // The 20-character name does not fit the 14-column net field, so it is declared as alias
    // NNAME1 in a parameter record and used by that name in its test records.
    EXPECT_EQ(columns(r[7], 4, 14), "NNAME1     ");
    EXPECT_EQ(r[7].substr(14), "A_NET_NAME_OF_20_CHR");

    struct Expected {
        const char* code;    // 1-3
        const char* net;     // 4-17
        const char* refdes;  // 21-26
        const char* dash;    // 27
        const char* pin;     // 28-31
        const char* access;  // 39-41
        const char* x;       // 42-49
        const char* y;       // 50-57
        const char* feature; // 58-71
    };
    // In mils with UNITS CUST 0, coordinates and sizes are written at ten times their value. So x
    // = 5 becomes X+000050, the 1.2 by 0.8 pad becomes X0012Y0008, and -3.25 becomes -33.
    // CONNECTOR12 is cut to CONNEC and pin 12345 to 1234. C1-2's pad angle 270 plus C1's rotation
    // 180 gives 450, written as R090.
    const Expected expected[] = {
        // GND: its pins newest first, then its via
        {"327", "GND           ", "C1    ", "-", "1   ", "A04", "X+000050", "Y-000045",
         "X0012Y0008R180"},
        {"317", "GND           ", "CONNEC", "-", "1234", "A00", "X+003000", "Y+004000",
         "X0012Y0000R090"},
        {"317", "GND           ", "VIA   ", "-", "    ", "A00", "X+000125", "Y-000033",
         "X0006Y0000R000"},
        // the long name by its alias; the pad angle adds to the part's rotation
        {"327", "NNAME1        ", "C1    ", "-", "2   ", "A04", "X+000050", "Y+000055",
         "X0012Y0008R090"},
        {"317", "NNAME1        ", "VIA   ", "-", "    ", "A01", "X+000080", "Y+000090",
         "X0004Y0000R000"},
    };
    // Test records start at index 8 and stop before the closing record, which leaves r.size() - 9
    // of them.
    ASSERT_EQ(r.size() - 9, std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::string& rec = r[8 + i];
        const Expected& e = expected[i];
        SCOPED_TRACE(rec);
        EXPECT_EQ(columns(rec, 1, 3), e.code);
        EXPECT_EQ(columns(rec, 4, 17), e.net);
        EXPECT_EQ(columns(rec, 18, 20), "   ");
        EXPECT_EQ(columns(rec, 21, 26), e.refdes);
        EXPECT_EQ(columns(rec, 27, 27), e.dash);
        EXPECT_EQ(columns(rec, 28, 31), e.pin);
        EXPECT_EQ(columns(rec, 32, 32), " ");      // no mid-points
        EXPECT_EQ(columns(rec, 33, 38), "      "); // the model holds no drill sizes
        EXPECT_EQ(columns(rec, 39, 41), e.access);
        EXPECT_EQ(columns(rec, 42, 49), e.x);
        EXPECT_EQ(columns(rec, 50, 57), e.y);
        EXPECT_EQ(columns(rec, 58, 71), e.feature);
        EXPECT_EQ(columns(rec, 72, 74), " S0");
        // Each record ends at column 74 with no trailing blanks.
        EXPECT_EQ(rec.size(), 74u);
    }
}

TEST(Ipc356, MetricBoardsAreWrittenInMicrometres) {
    Board board = testBoard();
    const std::vector<std::string> mm = records(board, BoardUnit::Millimetre, "job");
    // Metric units switch the parameter to CUST 1.
    EXPECT_EQ(mm[3], "P  UNITS CUST 1");
    EXPECT_EQ(columns(mm[9], 42, 57), "X+300000Y+400000"); // 300 mm in micrometres
    // Micrometre coordinates are written unscaled, so 300 stays 300.
    const std::vector<std::string> um = records(board, BoardUnit::Micrometre, "job");
    EXPECT_EQ(columns(um[9], 42, 57), "X+000300Y+000400");
}

TEST(Ipc356, RefusesWhatItCannotWrite) {
    Board board = testBoard();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ExportOptions options;
    options.format = ExportFormat::Ipc356;
    EXPECT_THROW(writeIpc356(board, options, buffer), Error); // no units
    options.units = BoardUnit::Inch;                           // 300 inches: beyond six digits
    // 300 inches at ten thousand per inch would need seven digits, so the writer throws.
    EXPECT_THROW(writeIpc356(board, options, buffer), Error);
}

} // namespace
