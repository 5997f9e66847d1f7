/*
 * Tests parseNeutral, which reads a bang-separated net table into a Board. The row helpers build
 * the tables in memory. The NeutralParse fixture opens a temporary file as the container, wraps
 * the bytes in a MemoryStream and passes both to parseNeutral. A ScriptedInteraction records and
 * answers what the parser asks of the user. Success cases check nets, pins, vias, pad stacks,
 * extents and user-interface calls. A parameterised suite checks that each bad table stops with a
 * message naming the file, line and column. A final test reads a sample table from the test data.
 */
#include "core/errors.h"
#include "core/parsers/neutralparser.h"
#include "modeldump.h"
#include "support/testsupport.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace parvix;
using parvix::test::ScriptedInteraction;

namespace {

// Header row of the standard table: the leading A marks it as the header, and each later S row is
// read by these column names. The last name is split across two literals only for line length, and
// the row ends in CR LF like the rows the helpers build.
const std::string kHeader =
    "A!NET_NAME!PIN_NUMBER_SORT!CLASS!REFDES!SYM_TYPE!SYM_NAME!SYM_X!SYM_Y!SYM_ROTATE!SYM_MIRROR!"
    "PIN_NAME!PIN_NUMBER!PIN_X!PIN_Y!PIN_EDITED!PAD_STACK_NAME!VIA_X!VIA_Y!PIN_ROTATION!TEST_POINT!"
    "NET_PROBE_NUMBER!GRAPHIC_DATA_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!GRAPHIC_DATA_"
    "4!\r\n";

// Builds one S row of class PIN in kHeader's column order. number fills both PIN_NAME and
// PIN_NUMBER, rot goes to SYM_ROTATE, mirror to SYM_MIRROR, pinRot to PIN_ROTATION and stack to
// PAD_STACK_NAME; the graphic columns stay empty.
std::string pin(const std::string& net, const std::string& ref, const std::string& number,
                const std::string& x, const std::string& y, const std::string& mirror = "NO",
                const std::string& rot = "0.000", const std::string& pinRot = "0.000",
                const std::string& stack = "SMD") {
    return "S!" + net + "!!PIN!" + ref + "!PACKAGE!PKG!0!0!" + rot + "!" + mirror + "!" + number +
           "!" + number + "!" + x + "!" + y + "!!" + stack + "!!!" + pinRot + "!!!!!!!!\r\n";
}

// Builds one S row of class VIA CLASS. The thirteen bangs leave REFDES through PIN_EDITED empty,
// so stack lands in PAD_STACK_NAME (field 17), followed by VIA_X and VIA_Y.
std::string via(const std::string& net, const std::string& x, const std::string& y,
                const std::string& stack = "VIA20") {
    return "S!" + net + "!!VIA CLASS!!!!!!!!!!!!!" + stack + "!" + x + "!" + y + "!!!!!!!!!\r\n";
}

/// Parses bytes as a neutral file that exists on disk.
class NeutralParse : public ::testing::Test {
protected:
    // parseNeutral refuses a container path that does not exist (see
    // MissingContainerAndMissingStream), so each test opens a real temporary file first.
    void SetUp() override { ASSERT_TRUE(mContainer.open()); }

    // The stream is kept in a member so it outlives the call. board.RTE is the name that error
    // messages quote, and an empty bomName makes the parser ask the values question.
    void parse(const std::string& bytes, const QString& bomName = "board.BOM") {
        mStream = test::streamOf(bytes);
        NeutralInput in{mContainer.fileName(), "board.RTE", mStream.get(), bomName};
        parseNeutral(board, in, ui);
    }
    // Returns the text of the Error the parse throws, or the marker "(no error)", so tests compare
    // messages as plain strings.
    std::string errorOf(const std::string& bytes) {
        try {
            parse(bytes);
        } catch (const Error& e) {
            return e.message().toStdString();
        }
        return "(no error)";
    }
    // findNet's result is cast to an index without a check, so the net must exist. Pin names come
    // out in the order board.pinsOf yields them.
    std::vector<std::string> pinsOf(std::string_view net) const {
        std::vector<std::string> out;
        for (const auto& p :
             board.pinsOf(board.NetList[static_cast<std::size_t>(board.findNet(net))]))
            out.push_back(p.PinName);
        return out;
    }

    QTemporaryFile mContainer;
    std::unique_ptr<MemoryStream> mStream;
    Board board;
    ScriptedInteraction ui;
};

TEST_F(NeutralParse, BuildsNetsPinsViasAndExtents) {
    parse(kHeader + pin("GND", "U7", "12", "10.5", "20") + via("VCC", "5", "6") +
          pin("gnd", "U7", "13", "-3", "40.25") + via("GND", "7", "8", "via20") +
          pin("VCC", "C1", "1", "1", "2"));
    ASSERT_EQ(board.NetList.size(), 2u);
    EXPECT_EQ(board.NetList[0].Name, "GND");
    EXPECT_EQ(board.NetList[1].Name, "VCC"); // first met on a via
    // Newest first: U7-13 was added after U7-12. The lower-case gnd row joined GND, so net names
    // match ignoring case. Pin names join REFDES and PIN_NUMBER with a hyphen.
    EXPECT_EQ(pinsOf("GND"), (std::vector<std::string>{"U7-13", "U7-12"}));
    EXPECT_EQ(board.PinStore.size(), 3u);
    EXPECT_EQ(board.ViaStore.size(), 2u);
    ASSERT_EQ(board.PadStackList.size(), 1); // pad stacks compared ignoring case
    // A stack named only by the net table has no pad data yet: its span stays 999 to 0 and it has
    // no diameters.
    EXPECT_EQ(board.PadStackList[0].FirstLayer, 999);
    EXPECT_EQ(board.PadStackList[0].LastLayer, 0);
    EXPECT_TRUE(board.PadStackList[0].Diameters.empty());
    // Minimum x -3 comes from U7-13 and minimum y 2 from C1; the via coordinates 5 to 8 leave the
    // extents alone.
    EXPECT_EQ(board.BoardMin, (PointF{-3.0f, 2.0f})); // pins only
    EXPECT_EQ(board.BoardMax, (PointF{10.5f, 40.25f}));
    EXPECT_TRUE(board.NeutralFileRead);
    // The drop-down gets the net names in NetList order, and the pin reference is cleared once per
    // read.
    EXPECT_EQ(ui.netNames, (std::vector<std::string>{"GND", "VCC"}));
    EXPECT_EQ(ui.captions, QStringList{"Kestrin Layout Viewer"});
    EXPECT_EQ(ui.pinReferenceClears, 1);
    // No component table has been read, so PartIndex stays kNone; net 0 is GND, the first net
    // created.
    const TPinPoint& p = board.PinStore[0];
    EXPECT_EQ(p.PartIndex, kNone);
    EXPECT_EQ(p.PadStackName, "SMD");
    EXPECT_EQ(p.Net, 0);
}

TEST_F(NeutralParse, SideRotationAndPadAngleColumns) {
    parse(kHeader + pin("N", "U1", "1", "0", "0", "YES", "89.5", "270.4") +
          pin("N", "U1", "2", "0", "0", "yes", "90.5", "-0.5"));
    const TPinPoint& mirrored = board.PinStore[0];
    // An exact YES in SYM_MIRROR puts both layer ends at 999; the lower-case yes below leaves the
    // pin on layer 1.
    EXPECT_EQ(mirrored.FirstLayer, 999);
    EXPECT_EQ(mirrored.LastLayer, 999);
    // Halves round to the even neighbour: SYM_ROTATE 89.5 and 90.5 both give 90, PIN_ROTATION
    // 270.4 gives 270, and -0.5 gives 0.
    EXPECT_EQ(mirrored.SymRotation, 90);
    EXPECT_EQ(mirrored.PadAngle, 270);
    const TPinPoint& lower = board.PinStore[1];
    EXPECT_EQ(lower.FirstLayer, 1); // only exact "YES" mirrors
    EXPECT_EQ(lower.SymRotation, 90);
    EXPECT_EQ(lower.PadAngle, 0);
}

TEST_F(NeutralParse, WithoutOptionalColumnsPadAngleComesFromTheFigure) {
    // Reduced header with no SYM_MIRROR, SYM_ROTATE or PIN_ROTATION and only two graphic columns,
    // so columns are found by name, not position; rows end in LF alone.
    const std::string header = "A!NET_NAME!CLASS!REFDES!PIN_NUMBER!PIN_X!PIN_Y!PAD_STACK_NAME!"
                               "GRAPHIC_DATA_NAME!GRAPHIC_DATA_3!GRAPHIC_DATA_4!\n";
    parse(header + "S!N!PIN!U1!1!0!0!P!FIG_RECTANGLE!10!20!\n" // taller: -90
                   "S!N!PIN!U1!2!0!0!P!FIG_RECTANGLE!20!20!\n" // equal: -180
                   "S!N!PIN!U1!3!0!0!P!FIG_CIRCLE!x!y!\n");    // not a rectangle: numbers unread
    ASSERT_EQ(board.PinStore.size(), 3u);
    EXPECT_EQ(board.PinStore[0].PadAngle, -90);
    EXPECT_EQ(board.PinStore[1].PadAngle, -180);
    EXPECT_EQ(board.PinStore[2].PadAngle, -180);
    EXPECT_EQ(board.PinStore[0].FirstLayer, 0); // no side column
    EXPECT_EQ(board.PinStore[0].SymRotation, 0);
}

TEST_F(NeutralParse, SkipsWhatIsNoRecord) {
    parse(kHeader + pin("N", "U1", "", "0", "0") +            // empty pin number
          "S!N!!TEXT!U1!!!!!!!!!!!!!!!!!!!!!!!\r\n" +         // other class
          "J!N!!PIN!U1!!!!!!!!5!5!1!1!!SMD!!!0!!!!!!!!\r\n" + // not an "S" line
          pin("", "H1", "1", "1", "1"));                      // empty net name is a net
    // The only net comes from H1's row; the three dropped rows create no net, not even the N they
    // name.
    ASSERT_EQ(board.NetList.size(), 1u);
    EXPECT_EQ(board.NetList[0].Name, "");
    EXPECT_EQ(board.PinStore.size(), 1u);
}

TEST_F(NeutralParse, ViasOnlyLeaveTheExtentsInverted) {
    parse(kHeader + via("N", "1", "2"));
    // Only pins widen the extents, so with vias alone the starting values remain and min lies
    // above max.
    EXPECT_EQ(board.BoardMin, (PointF{1e9f, 1e9f}));
    EXPECT_EQ(board.BoardMax, (PointF{-1e9f, -1e9f}));
}

// One failing table: name labels the test instance, bytes is the whole input and message is the
// exact text expected from the thrown Error.
struct BadCase {
    const char* name;
    std::string bytes;
    std::string message;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class NeutralParseErrors : public NeutralParse, public ::testing::WithParamInterface<BadCase> {};

// Each case must throw exactly its message, must leave the table unmarked as read, and must end
// the busy state once.
TEST_P(NeutralParseErrors, StopWithFileLineAndColumn) {
    EXPECT_EQ(errorOf(GetParam().bytes), GetParam().message);
    EXPECT_FALSE(board.NeutralFileRead);
    EXPECT_EQ(ui.busyOff, 1); // the pointer comes back also on failure
}

// Fields count from 1 with the A/S marker as field 1. A table that ends after its header, or in an
// empty line, fails on that line because even column A is absent. A column missing from the header
// is reported at the first data row. TrailingBangAddsNoField shows that a bang ending the line
// closes the last field: S!VIA CLASS!N!V!1! has five fields, not six.
INSTANTIATE_TEST_SUITE_P(
    Neutral, NeutralParseErrors,
    ::testing::Values(
        BadCase{"HeaderOnly", kHeader,
                "board.RTE, line 2: column A (field 1) is missing: the line has 0 field(s)"},
        BadCase{"EmptyLineAtTheEnd", kHeader + pin("N", "U1", "1", "0", "0") + "\r\n",
                "board.RTE, line 3: column A (field 1) is missing: the line has 0 field(s)"},
        BadCase{"MissingClassColumn", "A!NET_NAME!\nS!N!\n",
                "board.RTE, line 2: column CLASS is missing from the header on line 1"},
        BadCase{"ShortViaLine", kHeader + "S!N!!VIA CLASS!!\r\n",
                "board.RTE, line 2: column PAD_STACK_NAME (field 17) is missing: the line has 5 "
                "field(s)"},
        BadCase{"TrailingBangAddsNoField",
                "A!CLASS!NET_NAME!PAD_STACK_NAME!VIA_X!VIA_Y!\nS!VIA CLASS!N!V!1!\n",
                "board.RTE, line 2: column VIA_Y (field 6) is missing: the line has 5 field(s)"},
        BadCase{"BadNumber", kHeader + pin("N", "U1", "1", "1,5", "0"),
                "board.RTE, line 2: column PIN_X: \"1,5\" is not a number"},
        BadCase{"EmptyNumber", kHeader + via("N", "", "0"),
                "board.RTE, line 2: column VIA_X: \"\" is not a number"},
        BadCase{"RectangleFigureNeedsExtents",
                "A!NET_NAME!CLASS!REFDES!PIN_NUMBER!PIN_X!PIN_Y!PAD_STACK_NAME!GRAPHIC_DATA_NAME!\n"
                "S!N!PIN!U1!1!0!0!P!FIG_RECTANGLE!\n",
                "board.RTE, line 2: column GRAPHIC_DATA_3 is missing from the header on line 1"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(NeutralParse, StandardColumnsReadAsAnyOtherOrder) {
    // Lines of the standard columns are read by the positions of their fields; whatever that read
    // does not expect must come out as the general read gives it.
    const std::string table =
        kHeader + pin("N1", "U1", "1", "1e2", " 3", "YES", "2.5", "+90") +
        pin("N1", "U1", "2", ".5", "-0", "yes", "1E2", "3.5") +
        pin("N2", "U1", "3", "1234567890123456", "0", "NO", "-2.5", "0") +
        pin("N2", "U1", "", "1", "1") +                                    // no pin number: no pin
        "S!N2!!pin!U1!PACKAGE!PKG!0!0!0!NO!4!4!1!1!!SMD!!!0!!!!!!!!\r\n" + // no such class
        // Cut short after the pin's rotation, with no separator after it.
        "S!N3!!PIN!U2!PACKAGE!PKG!0!0!0!NO!1!1!7!8!!SMD!!!180" + "\r\n" + via("N3", "1e1", "2") +
        via("", "3", "4", "") + "X\r\n" + pin("N4", "U2", "2", "9", "9", "yes");
    // The first read uses the standard header. The second read takes the same table passed through
    // test::withColumnInFront, and the two dumps must match exactly.
    parse(table);
    const std::string standard = tools::dumpBoard(board);
    // The board is replaced so the second read starts empty; the container and ui are reused.
    board = Board();
    parse(test::withColumnInFront(table));
    EXPECT_EQ(standard, tools::dumpBoard(board));
    // Five pins: U1-1, U1-2, U1-3, the cut-short U2-1 and U2-2. The row without a number and the
    // lower-case pin class make none. Two vias: N3's and the one with no net and no stack; the X
    // line adds nothing.
    EXPECT_EQ(board.PinStore.size(), 5u);
    EXPECT_EQ(board.ViaStore.size(), 2u);
}

TEST_F(NeutralParse, RecordsBeforeAnErrorStayAndNothingIsHalfLinked) {
    errorOf(kHeader + pin("A", "U1", "1", "0", "0") + via("B", "1", "oops") +
            pin("C", "U1", "2", "0", "0"));
    // Pin row A and its net were stored before the via's bad VIA_Y stopped the read. Neither the
    // via nor its net B is stored, and row C is never reached.
    EXPECT_EQ(board.NetList.size(), 1u);
    EXPECT_EQ(board.PinStore.size(), 1u);
    EXPECT_TRUE(board.ViaStore.empty());
    EXPECT_TRUE(ui.netNames.empty()); // the drop-down is filled only after a complete read
}

TEST_F(NeutralParse, ValuesQuestionOnlyWithoutBillOfMaterials) {
    // With a bill-of-materials name, no question is asked and the View BOM action is enabled once.
    parse(kHeader + pin("N", "U1", "1", "0", "0"));
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_FALSE(board.ValuesHidden);
    EXPECT_EQ(ui.viewBomEnabled, std::vector<bool>{true});

    // ui.answers scripts the reply to the next question. With an empty bomName the question is
    // asked; answering false hides values and disables View BOM.
    ui.answers = {false};
    board.reset();
    parse(kHeader + pin("N", "U1", "1", "0", "0"), "");
    EXPECT_EQ(
        ui.questions,
        QStringList{"Component values and part numbers are most probably not valid. Show them?"});
    EXPECT_TRUE(board.ValuesHidden);
    EXPECT_EQ(ui.viewBomEnabled.back(), false);

    ui.answers = {true};
    board.reset();
    parse(kHeader + pin("N", "U1", "1", "0", "0"), "");
    EXPECT_FALSE(board.ValuesHidden);
}

TEST_F(NeutralParse, MissingContainerAndMissingStream) {
    // A container path that does not exist gives a FileError naming the path. An existing
    // container with a null stream gives a ReaderError.
    Board b;
    auto s = test::streamOf(kHeader);
    NeutralInput in{"/nonexistent/board.zip", "board.RTE", s.get(), "x"};
    try {
        parseNeutral(b, in, ui);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.message(), "File not found: /nonexistent/board.zip");
    }
    in.containerPath = mContainer.fileName();
    in.stream = nullptr;
    EXPECT_THROW(parseNeutral(b, in, ui), ReaderError);
}

// Reads a sample table from the test data, using its own path as the container, and checks the
// counts and extents. The whole sample names a single pad stack.
TEST(NeutralSample, RealBoardCounts) {
    FileStream stream(test::dataPath("samples/real-4layer/board_rte.txt"));
    NeutralInput in{test::dataPath("samples/real-4layer/board_rte.txt"), "board_rte.txt", &stream,
                    "board.BOM"};
    Board board;
    ScriptedInteraction ui;
    parseNeutral(board, in, ui);
    EXPECT_EQ(board.PinStore.size(), 241u);
    EXPECT_EQ(board.ViaStore.size(), 128u);
    EXPECT_EQ(board.NetList.size(), 67u);
    EXPECT_EQ(board.PadStackList.size(), 1);
    EXPECT_FLOAT_EQ(board.BoardMin.x, 85.0f);
    EXPECT_FLOAT_EQ(board.BoardMin.y, 314.96f);
    EXPECT_FLOAT_EQ(board.BoardMax.x, 4425.0f);
    EXPECT_FLOAT_EQ(board.BoardMax.y, 1246.18f);
}

} // namespace
