/*
 * Tests the companion table readers and the display preparation that follows them. The readers
 * cover the layer list, pad stacks, wiring and graphics, symbol tables and component tables. The
 * Readers fixture feeds each reader a string as a MemoryStream, paired with the path of an
 * existing temporary file. Order matters: the layer list is read first, because the pad and wiring
 * readers match layer names against it. Each stream is kept in mStreams so the raw pointer in
 * every TableInput stays valid. The Preparation suites set extents on a bare Board and check the
 * margins, window rotation, captions and overflow refusal that prepareVisualization applies.
 */
#include "core/errors.h"
#include "core/parsers/componentreaders.h"
#include "core/parsers/layerreader.h"
#include "core/parsers/padreader.h"
#include "core/parsers/preparation.h"
#include "core/parsers/wiringreader.h"
#include "modeldump.h"
#include "support/testsupport.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace parvix;
using parvix::test::ScriptedInteraction;

namespace {

/// Runs the companion readers over strings, as tables that exist on disk.
class Readers : public ::testing::Test {
protected:
    // Opens the temporary file whose path every TableInput carries, so the readers see a container
    // that exists.
    void SetUp() override { ASSERT_TRUE(mFile.open()); }

    // TableInput holds only a raw stream pointer, and a test may read several tables, so each
    // stream stays owned by mStreams until the test ends.
    TableInput input(const std::string& bytes, const QString& name) {
        mStreams.push_back(test::streamOf(bytes));
        return TableInput{mFile.fileName(), name, mStreams.back().get()};
    }
    // Each wrapper gives the table the name its file would have, so error messages quote
    // board_brd.txt, board_pad.txt or board_sym.txt.
    void layers(const std::string& bytes) { readLayerList(board, input(bytes, "board_brd.txt")); }
    void pads(const std::string& bytes) { readPadStacks(board, input(bytes, "board_pad.txt")); }
    void wiring(const std::string& bytes) {
        WiringOptions o;
        // random returns n - 1 for any n, so every run of the wiring reader draws the same values.
        o.random = [](int n) { return n - 1; };
        parseWIR(board, input(bytes, "board_sym.txt"), ui, o);
    }
    // Runs f and returns the message of the Error it throws, or "(no error)" if it throws none.
    template <class F> std::string errorOf(F f) {
        try {
            f();
        } catch (const Error& e) {
            return e.message().toStdString();
        }
        return "(no error)";
    }
    // Creates the net only when findNet does not know it, then stores a pin with just net, name
    // and pad stack name.
    Index addPin(const std::string& net, const std::string& name, const std::string& stack) {
        Index n = board.findNet(net);
        if (n == kNone)
            n = board.addNet(net);
        TPinPoint p;
        p.Net = n;
        p.PinName = name;
        p.PadStackName = stack;
        return board.addPin(p);
    }

    QTemporaryFile mFile;
    std::vector<std::unique_ptr<MemoryStream>> mStreams;
    Board board;
    ScriptedInteraction ui;
};

// --- layer list ---

TEST_F(Readers, LayerListKeepsFirstOfEachNameIgnoringCase) {
    // Text before the A header is skipped. In the rows, top repeats TOP, the second IN2 repeats
    // the first, S!4!! has an empty name and X!5 is no record. That leaves three layers in the
    // order first met.
    layers("junk before the "
           "header\r\nA!LAYER_SORT!LAYER_SUBCLASS!\r\nS!1!TOP!\r\nS!2!IN2!\r\nS!3!top!\r\n"
           "S!4!!\r\nX!5!NOPE!\r\nS!6!BOTTOM!\r\nS!7!IN2!\r\n");
    EXPECT_EQ(std::vector<std::string>(board.LayerNameList.begin(), board.LayerNameList.end()),
              (std::vector<std::string>{"TOP", "IN2", "BOTTOM"}));
    EXPECT_EQ(board.LayerCount, 3);
    // Copper layer numbers follow list order from 1, and the lookup ignores case.
    EXPECT_EQ(board.copperLayerOf("in2"), 2);
}

TEST_F(Readers, LayerListEdges) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\n");
    EXPECT_EQ(board.LayerCount, 0); // no records: no layers
    EXPECT_EQ(errorOf([&] { layers("A!LAYER_SORT!\nS!1!TOP!\n"); }),
              "board_brd.txt, line 2: column LAYER_SUBCLASS is missing from the header on line 1");

    // With no stream the reader throws, but it first sets LayerCount to 2, replacing the 7 set
    // here.
    board.LayerCount = 7;
    TableInput missing{"/nonexistent/board_brd.txt", "board_brd.txt", nullptr};
    EXPECT_EQ(errorOf([&] { readLayerList(board, missing); }), "No layer file found");
    EXPECT_EQ(board.LayerCount, 2);
}

// --- pad stacks ---

const std::string kPadHeader =
    "A!PAD_NAME!REC_NUMBER!LAYER!FIXFLAG!VIAFLAG!PADSHAPE1!PADWIDTH!PADHGHT!PADXOFF!PADYOFF!\r\n";

// Builds one pad row in kPadHeader's order: REC_NUMBER is 1, FIXFLAG and VIAFLAG are empty, and
// the offsets default to 0.
std::string padRow(const std::string& stack, const std::string& layer, const std::string& shape,
                   const std::string& w, const std::string& h, const std::string& xoff = "0",
                   const std::string& yoff = "0") {
    return "S!" + stack + "!1!" + layer + "!!!" + shape + "!" + w + "!" + h + "!" + xoff + "!" +
           yoff + "!\r\n";
}

TEST_F(Readers, PadStacksGiveViaDiametersAndSpans) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!L1!\nS!2!L2!\nS!3!L3!\nS!4!L4!\nS!5!L5!\nS!6!L6!\n");
    // VIA and UNUSED exist as pad stacks before the pad table is read; the rows fill in VIA only.
    board.PadStackList.add("VIA", {});
    board.PadStackList.add("UNUSED", {});
    pads(kPadHeader + padRow("via", "L3", "CIRCLE", "0.6", "0.6") + // name and layer ignore case
         padRow("VIA", "l5", "SQUARE", "1", "1") +                  // widens, no diameter
         padRow("VIA", "L6", "CIRCLE", "0", "1") +                  // zero width: nothing
         padRow("VIA", "SOLDERMASK", "CIRCLE", "9", "9") +          // not a copper layer
         padRow("VIA", "L4", "", "1", "1"));                        // incomplete
    const TPadStackInfo& via = board.PadStackList[0];
    // There is one diameter slot per copper layer. L3's 0.6 circle sets slot 3. The L5 square
    // widens the span to 3..5 without a diameter. The zero-width L6 circle changes nothing.
    EXPECT_EQ(via.Diameters, (std::vector<float>{0, 0, 0.6f, 0, 0, 0}));
    EXPECT_EQ(via.FirstLayer, 3);
    EXPECT_EQ(via.LastLayer, 5);
    // A stack with no rows keeps an empty diameter list and FirstLayer 999.
    EXPECT_TRUE(board.PadStackList[1].Diameters.empty());
    EXPECT_EQ(board.PadStackList[1].FirstLayer, 999);

    // A second pad table adds to the first: its L1 row lowers FirstLayer from 3 to 1.
    pads(kPadHeader + padRow("VIA", "L1", "CIRCLE", "0.5", "0.5"));
    EXPECT_EQ(board.PadStackList[0].FirstLayer, 1);
}

TEST_F(Readers, PadStacksGivePinsTheirTopLayerPad) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\nS!2!BOTTOM!\n");
    // Pin stacks match pad names ignoring case, so smd takes SMD's rows.
    const Index a = addPin("N", "U1-1", "smd");
    const Index b = addPin("N", "U1-2", "OTHER");
    const Index c = addPin("N", "U1-3", "TINY");
    pads(kPadHeader + padRow("SMD", "TOP", "RECTANGLE", "20", "40", "1.5", "x") +
         padRow("SMD", "TOP", "CIRCLE", "99", "99") + // a second definition is dropped
         padRow("OTHER", "top", "CIRCLE", "5", "5") + // layer name must match exactly
         padRow("TINY", "TOP", "CIRCLE", "0", "-1")); // defines a pin pad all the same
    const TPinPoint& pa = board.PinStore[static_cast<std::size_t>(a)];
    EXPECT_EQ(pa.PadShape, "RECTANGLE");
    EXPECT_EQ(pa.PadWidth, 20);
    EXPECT_EQ(pa.PadHeight, 40);
    EXPECT_EQ(pa.PadOffsetX, 1.5f);
    EXPECT_EQ(pa.PadOffsetY, 0); // not a number: 0
    EXPECT_EQ(board.PinStore[static_cast<std::size_t>(b)].PadShape, "");
    // TINY's width 0 and height -1 are copied as given. Via diameters behave differently: a zero
    // width sets nothing there.
    EXPECT_EQ(board.PinStore[static_cast<std::size_t>(c)].PadHeight, -1);
}

TEST_F(Readers, PadStackErrors) {
    // With no layer table read, the first row fails because no copper layer is known.
    EXPECT_EQ(errorOf([&] { pads(kPadHeader + padRow("X", "TOP", "CIRCLE", "1", "1")); }),
              "board_pad.txt, line 2: no copper layer is known (the layer table listed none)");
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    board.PadStackList.add("V", {});
    const Index p = addPin("N", "U1-1", "V");
    // Row 2 is good and row 3 has a bad PADWIDTH. W is neither a known stack nor a pin's stack,
    // yet its numbers are still parsed and fail.
    EXPECT_EQ(errorOf([&] {
                  pads(kPadHeader + padRow("V", "TOP", "CIRCLE", "1", "1") +
                       padRow("W", "TOP", "CIRCLE", "w", "1"));
              }),
              "board_pad.txt, line 3: column PADWIDTH: \"w\" is not a number");
    EXPECT_EQ(board.PadStackList[0].FirstLayer, 1);                      // via data entered stays
    EXPECT_EQ(board.PinStore[static_cast<std::size_t>(p)].PadShape, ""); // no pin got pads
    // A row no pad can come from needs no pad columns; one that can, does.
    pads(kPadHeader + "S!V!1!SOLDERMASK!\r\n" + padRow("V", "TOP", "CIRCLE", "2", "2"));
    EXPECT_EQ(board.PinStore[static_cast<std::size_t>(p)].PadWidth, 2);
    // S!V!1!TOP! has four fields and TOP is copper, so the pad columns it lacks are required and
    // reported by field number.
    EXPECT_EQ(errorOf([&] { pads(kPadHeader + "S!V!1!TOP!\r\n"); }),
              "board_pad.txt, line 2: column PADSHAPE1 (field 7) is missing: the line has 4 "
              "field(s)");
    TableInput missing{"/nonexistent/x", "x", nullptr};
    EXPECT_EQ(errorOf([&] { readPadStacks(board, missing); }), "No file found");
}

// --- wiring and graphics ---

const std::string kSymHeader =
    "A!SYM_TYPE!SYM_NAME!REFDES_SORT!REFDES!SYM_X!SYM_Y!SYM_ROTATE!SYM_MIRROR!NET_NAME_SORT!NET_"
    "NAME!"
    "CLASS!SUBCLASS!RECORD_TAG!GRAPHIC_DATA_NAME!GRAPHIC_DATA_NUMBER!GRAPHIC_DATA_1!GRAPHIC_DATA_2!"
    "GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_6!GRAPHIC_DATA_7!GRAPHIC_DATA_8!"
    "GRAPHIC_DATA_9!GRAPHIC_DATA_10!COMP_DEVICE_TYPE!COMP_PACKAGE!COMP_PART_NUMBER!COMP_VALUE!"
    "VALUE!\r\n";

// Builds one row in kSymHeader's order: a LINE from x1,y1 to x2,y2 in GRAPHIC_DATA_1..4, with
// width in _5. SYM_X is 10, SYM_Y 20, rotation 90.000, unmirrored, and PN1, 1uF and V2 fill the
// last three columns.
std::string line(const std::string& cls, const std::string& sub, const std::string& x1,
                 const std::string& y1, const std::string& x2, const std::string& y2,
                 const std::string& w = "0", const std::string& net = "",
                 const std::string& refdes = "") {
    return "S!!!!" + refdes + "!10!20!90.000!NO!!" + net + "!" + cls + "!" + sub + "!!LINE!!" + x1 +
           "!" + y1 + "!" + x2 + "!" + y2 + "!" + w + "!!!!!!!!PN1!1uF!V2!\r\n";
}

// Builds an ARC row with GRAPHIC_DATA_1..8 set to 1..8 and dir in GRAPHIC_DATA_9. The test below
// reads _5 as the centre's x, _7 as the radius and _8 as the width.
std::string arc(const std::string& cls, const std::string& sub, const std::string& dir,
                const std::string& net = "") {
    return "S!!!!!!!!!!" + net + "!" + cls + "!" + sub + "!!ARC!!1!2!3!4!5!6!7!8!" + dir +
           "!!!!!!\r\n";
}

TEST_F(Readers, WiringFilesElementsUnderLayersNetsPartsAndFreeLines) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\nS!2!BOTTOM!\n");
    board.addNet("GND");
    wiring(
        kSymHeader +
        line("ETCH", "TOP", "0", "0", "1", "1", "5", "gnd") + // net looked up ignoring case
        line("ETCH", "TOP", "2", "2", "3", "3", "5", "NOSUCHNET") +
        arc("ETCH", "BOTTOM", "CLOCKWISE", "GND") + arc("ETCH", "BOTTOM", "clockwise") +
        line("PACKAGE GEOMETRY", "ASSEMBLY_BOTTOM", "0", "0", "1", "0", "0", "", "R7") +
        line("PACKAGE GEOMETRY", "ASSEMBLY_TOP", "0", "0", "1", "0", "0", "", "r7") + // same part
        line("PACKAGE GEOMETRY", "SILKSCREEN_TOP", "0", "0", "1", "0", "0", "", "U1") +
        "S!!!!!!!!!!!BOARD GEOMETRY!TEXTS!!TEXT!!1!1!!!!!!!!!!!!!!\r\n");

    // Five distinct class-subclass pairs give the layers: ETCH-TOP, ETCH-BOTTOM and three PACKAGE
    // GEOMETRY subclasses.
    ASSERT_EQ(board.LayerList.size(), 5); // the TEXT row makes none
    const TNetPoint& gnd = board.NetList[0];
    std::vector<std::uint8_t> kinds;
    for (const auto& l : board.lines(gnd.Lines))
        kinds.push_back(l.Kind);
    // The gnd line was stored first and the arc second, and lists run newest first, so the arc has
    // Kind 1 and the line Kind 0.
    EXPECT_EQ(kinds, (std::vector<std::uint8_t>{1, 0})); // newest first
    const auto& clockwise = board.lines(gnd.Lines).begin();
    EXPECT_EQ(clockwise->Clockwise, 1);
    EXPECT_EQ(clockwise->CenterX, 5);
    EXPECT_EQ(clockwise->Radius, 7);
    EXPECT_EQ(clockwise->Width, 8);
    EXPECT_EQ(board.countLines(board.FreeLines), 3); // unknown net, lower-case arc, silkscreen
    EXPECT_EQ(board.lines(board.FreeLines).begin()->LayerIndex,
              board.LayerList.indexOf("PACKAGE GEOMETRY-SILKSCREEN_TOP"));

    // R7's and r7's assembly rows build one component holding both lines in its outline; U1's
    // silkscreen row makes no component.
    ASSERT_EQ(board.CompList.size(), 1);
    const TComPoint& r7 = board.CompList[0];
    EXPECT_EQ(board.CompList.name(0), "R7");
    EXPECT_EQ(r7.PartName, "RES");
    EXPECT_EQ(r7.Side, 2); // bottom: LayerCount
    EXPECT_EQ(r7.PartNumber, "PN1");
    EXPECT_EQ(r7.Value, "1uF");
    EXPECT_EQ(r7.Value2, "V2");
    // X and Rotation come from the row's SYM_X 10 and SYM_ROTATE 90.000.
    EXPECT_EQ(r7.X, 10);
    EXPECT_EQ(r7.Rotation, 90);
    EXPECT_EQ(board.countLines(r7.Outline), 2);

    // ETCH layers get a bluish colour, the rest grey; both copper layers matched.
    EXPECT_EQ(board.LayerList[0].Color, etchColor(30, 95));
    EXPECT_EQ(board.LayerList[board.LayerList.indexOf("PACKAGE GEOMETRY-ASSEMBLY_BOTTOM")].Color,
              0x808080u);
    EXPECT_TRUE(board.WiringMatched);
    EXPECT_FALSE(board.Loading);
}

TEST_F(Readers, WiringLayersOfOneSubclassInTwoClassesStayApart) {
    wiring(kSymHeader + line("ETCH", "TOP", "0", "0", "1", "1") +
           line("BOARD GEOMETRY", "TOP", "0", "0", "2", "2") +
           line("ETCH", "TOP", "0", "0", "3", "3") + line("ETCH", "T0P", "0", "0", "4", "4"));
    // Lines run newest first. The two ETCH-TOP lines share one layer, while BOARD GEOMETRY-TOP and
    // ETCH-T0P (with a zero) each get their own.
    std::vector<std::pair<float, std::string>> got;
    for (const auto& l : board.lines(board.FreeLines))
        got.emplace_back(l.X2, board.LayerList.name(l.LayerIndex));
    EXPECT_EQ(got,
              (std::vector<std::pair<float, std::string>>{
                  {4, "ETCH-T0P"}, {3, "ETCH-TOP"}, {2, "BOARD GEOMETRY-TOP"}, {1, "ETCH-TOP"}}));
}

TEST_F(Readers, WiringClosingPassLabelsAndSortsTheLayerList) {
    // Ten copper layers, one named in lower case: it matches all the same.
    std::string layerTable = "A!LAYER_SORT!LAYER_SUBCLASS!\n";
    for (int i = 1; i <= 10; ++i)
        layerTable += "S!" + std::to_string(i) + "!" +
                      (i == 3 ? std::string("in3") : "L" + std::to_string(i)) + "!\n";
    layers(layerTable);
    wiring(kSymHeader + line("MANUFACTURING", "NOTES", "0", "0", "1", "1") +
           line("ETCH", "L2", "0", "0", "1", "1") + line("ETCH", "L10", "0", "0", "1", "1") +
           line("ETCH", "IN3", "0", "0", "1", "1") +
           line("BOARD GEOMETRY", "OUTLINE", "0", "0", "1", "1") +
           line("ETCH", "L1", "0", "0", "1", "1") +
           line("ETCH", "NOT_A_LAYER", "0", "0", "1", "1"));
    std::vector<std::string> texts;
    for (const auto& item : board.LayerPanel)
        texts.push_back(item.Text);
    // Starred entries come first, and entries sort as text. Copper layers read "Layer n = name",
    // so Layer 10 sorts before Layer 2. NOT_A_LAYER and MANUFACTURING-NOTES are not starred.
    EXPECT_EQ(texts, (std::vector<std::string>{"* BOARD GEOMETRY-OUTLINE", "* Layer 1 = ETCH-L1",
                                               "* Layer 10 = ETCH-L10", "* Layer 2 = ETCH-L2",
                                               "* Layer 3 = ETCH-IN3", "ETCH-NOT_A_LAYER",
                                               "MANUFACTURING-NOTES"}));
    EXPECT_EQ(board.LayerList[board.LayerList.indexOf("ETCH-IN3")].CopperLayer, 3);
    // The outline layer starts shown and copper layer 1 starts hidden. An ETCH subclass with no
    // matching layer gets copper layer 0.
    EXPECT_EQ(board.LayerList[board.LayerList.indexOf("BOARD GEOMETRY-OUTLINE")].Shown, 1);
    EXPECT_EQ(board.LayerList[board.LayerList.indexOf("ETCH-L1")].Shown, 0);
    EXPECT_EQ(board.LayerList[board.LayerList.indexOf("ETCH-NOT_A_LAYER")].CopperLayer, 0);
}

TEST_F(Readers, WiringOutlineExtentsFromBoardGeometryStartPoints) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    wiring(kSymHeader + line("BOARD GEOMETRY", "OUTLINE", "0", "5", "500", "600") +
           line("BOARD GEOMETRY", "Design_Outline", "-10", "7", "0", "0") +
           line("BOARD GEOMETRY", "PANEL_OUTLINE", "-999", "-999", "0", "0") + // "pan...": never
           line("BOARD GEOMETRY", "DIMENSION", "-500", "0", "0", "0") +
           arc("BOARD GEOMETRY", "OUTLINE", "") + line("ETCH", "TOP", "-777", "0", "0", "0"));
    // Only start points of BOARD GEOMETRY lines on OUTLINE or Design_Outline count: x from 0 and
    // -10, y from 5 and 7. PANEL_OUTLINE, DIMENSION, the outline arc and the ETCH line are left
    // out.
    EXPECT_EQ(board.OutlineMin, (PointF{-10, 5}));
    EXPECT_EQ(board.OutlineMax, (PointF{0, 7})); // end points never count
    EXPECT_EQ(ui.messages.size(), 0);
}

TEST_F(Readers, WiringWithoutCopperMatchAndWithoutOutline) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    wiring(kSymHeader +
           line("PACKAGE GEOMETRY", "ASSEMBLY_TOP", "0", "0", "1", "1", "0", "", "X1"));
    // The only row is not ETCH, so no copper layer matched. No outline row leaves OutlineMin at
    // 1e9. X1 on ASSEMBLY_TOP gets Side 1 and no part name.
    EXPECT_FALSE(board.WiringMatched);
    EXPECT_EQ(board.OutlineMin, (PointF{1e9f, 1e9f}));
    EXPECT_EQ(board.CompList[0].PartName, "");
    EXPECT_EQ(board.CompList[0].Side, 1);
}

TEST_F(Readers, WiringSplitsAtAnyLineBreakAndAcrossBlocks) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    board.addNet("N");
    // CR only, LF only and CR LF, empty lines, no final break; padded so that breaks fall on a
    // block border somewhere.
    std::string body = kSymHeader;
    const std::string row = line("ETCH", "TOP", "1", "1", "2", "2", "1", "N");
    const std::string bare = row.substr(0, row.size() - 2);
    int rows = 0;
    // The loop stops once the body passes 1 MiB plus 5000 bytes. rows counts every appended row,
    // the last one without a break included, and each row must become one line of net N.
    while (body.size() < (1u << 20) + 5000) {
        body += bare + (rows % 3 == 0 ? "\r" : rows % 3 == 1 ? "\n" : "\r\n\r\n");
        ++rows;
    }
    body += bare;
    ++rows;
    wiring(body);
    EXPECT_EQ(board.countLines(board.NetList[0].Lines), rows);
    ASSERT_FALSE(ui.progressTexts.isEmpty());
    // The first progress text comes at 1000 elements, and progress is hidden once at the end.
    EXPECT_EQ(ui.progressTexts.front(), "Analyzed 1000 geometrical elements");
    EXPECT_EQ(ui.progressHidden, 1);
}

TEST_F(Readers, WiringErrorStopsButClosingPassAndProgressHideRun) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    EXPECT_EQ(errorOf([&] {
                  wiring(kSymHeader + line("ETCH", "TOP", "0", "0", "1", "1") +
                         line("BOARD GEOMETRY", "OUTLINE", "0", "0", "x", "1"));
              }),
              "board_sym.txt, line 3: column GRAPHIC_DATA_3: \"x\" is not a number");
    EXPECT_TRUE(board.WiringMatched);
    EXPECT_EQ(board.LayerPanel.front().Text, "* BOARD GEOMETRY-OUTLINE");
    EXPECT_EQ(ui.progressHidden, 1);
    EXPECT_FALSE(board.Loading);

    // Reading with no stream throws and resets WiringMatched to false.
    TableInput missing{"/nonexistent/x", "x", nullptr};
    EXPECT_EQ(errorOf([&] { parseWIR(board, missing, ui); }), "No file found");
    EXPECT_FALSE(board.WiringMatched);
}

TEST_F(Readers, WiringStopsAtTheRowOfOneGraphicLayerTooMany) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    std::string body = kSymHeader;
    for (Index i = 0; i <= kMaxGraphicLayers; ++i)
        body += line("C", "S" + std::to_string(i), "0", "0", "1", "1");
    body += line("C", "S0", "0", "0", "x", "1"); // a later error is not the one reported
    EXPECT_EQ(errorOf([&] { wiring(body); }),
              "board_sym.txt, line " + std::to_string(kMaxGraphicLayers + 2) + ": more than " +
                  std::to_string(kMaxGraphicLayers) + " graphic layers (class and subclass pairs)");
    EXPECT_EQ(board.LayerList.size(), kMaxGraphicLayers);
    EXPECT_EQ(board.countLines(board.FreeLines), kMaxGraphicLayers);
    // Newest first: the last line stored belongs to the last layer accepted, C-S32766.
    EXPECT_EQ(board.lines(board.FreeLines).begin()->LayerIndex,
              board.LayerList.indexOf("C-S32766"));
}

TEST_F(Readers, WiringHeaderTwiceAndDuplicateColumns) {
    layers("A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\n");
    // The second A line replaces the header. Where GRAPHIC_DATA_1 is named twice, the later column
    // (holding 7) is used, so the lines start at x 7 and 1, newest first.
    wiring("A!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!"
           "GRAPHIC_DATA_4!GRAPHIC_DATA_5!\n"
           "S!ETCH!TOP!LINE!1!2!3!4!5!\n"
           "A!GRAPHIC_DATA_1!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!"
           "GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!\n"
           "S!99!ETCH!TOP!LINE!7!8!9!10!11!\n");
    std::vector<float> x1;
    for (const auto& l : board.lines(board.FreeLines))
        x1.push_back(l.X1);
    EXPECT_EQ(x1, (std::vector<float>{7, 1}));
    // An arc needs its direction column; a line does not.
    EXPECT_EQ(errorOf([&] {
                  wiring("A!CLASS!SUBCLASS!GRAPHIC_DATA_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!"
                         "GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_6!"
                         "GRAPHIC_DATA_7!GRAPHIC_DATA_8!\n"
                         "S!ETCH!TOP!LINE!1!2!3!4!5!\nS!ETCH!TOP!ARC!1!2!3!4!5!6!7!8!\n");
              }),
              "board_sym.txt, line 3: column GRAPHIC_DATA_9 is missing from the header on line 1");
}

TEST_F(Readers, WiringStandardColumnsReadAsAnyOtherOrder) {
    // Lines of the standard columns are read by the positions of their fields; whatever that read
    // does not expect must come out as the general read gives it.
    const std::string layerTable = "A!LAYER_SORT!LAYER_SUBCLASS!\nS!1!TOP!\nS!2!BOTTOM!\n";
    // Swaps in a fresh board, loads the layers and net N1, runs the wiring read and swaps back. It
    // returns the error text and a dump of the board built, so every read starts alike and the
    // fixture's board is untouched.
    const auto read = [&](const std::string& table) {
        Board b;
        std::swap(board, b);
        layers(layerTable);
        board.addNet("N1");
        const std::string error = errorOf([&] { wiring(table); });
        std::swap(board, b);
        return std::make_pair(error, tools::dumpBoard(b));
    };
    const std::string alike =
        kSymHeader + line("ETCH", "TOP", "1e2", " 3", "+4", "5.", "6", "n1") +
        line("ETCH", "TOP", ".5", "-0", "1234567890123456", "0.000001", "1E-3", "N1") +
        line("BOARD GEOMETRY", "OUTLINE", "-7", "8", "9", "10") +
        // A line of another layer read the general way between two of one layer read by position.
        line("ETCH", "TOP", "1e1", "2", "3", "4", "6", "N1") +
        line("BOARD GEOMETRY", "OUTLINE", "9", "10", "-7", "8") +
        line("PACKAGE GEOMETRY", "ASSEMBLY_TOP", "0", "0", "1", "1", "0", "", "C1") +
        // A part row cut short after its width: no texts; a position that is not a number is 0.
        "S!!!!C2!1e1!x!45.5!NO!!!PACKAGE GEOMETRY!ASSEMBLY_BOTTOM!!LINE!!0!0!1!1!0\r\n"
        // The direction as the last field, with no separator after it.
        "S!!!!!!!!!!N1!ETCH!BOTTOM!!ARC!!1!2!3!4!5!6!7!8!CLOCKWISE\r\n" +
        arc("ETCH", "BOTTOM", "", "N1") + "s!!!!!!!!!!!ETCH!TOP!!LINE!!x\r\n" +
        "S!!!!!!!!!!!ETCH!TOP!!TEXT!!x\r\n" + "S!!!!!!!!!!!!!!LINE!!1!2!3!4!5\r\n" + "X\r\n";
    // The standard table must read without error, and the table passed through
    // test::withColumnInFront must give the same error text and dump.
    const auto standard = read(alike);
    EXPECT_EQ(standard.first, "(no error)");
    EXPECT_EQ(standard, read(test::withColumnInFront(alike)));
    EXPECT_EQ(board.countLines(board.FreeLines), 0); // the reads were on boards of their own

    // Errors: the same message, after the same partial work (layers, outline extents).
    const struct {
        std::string row;
        std::string error;
    } broken[] = {
        {"S\r\n", "column GRAPHIC_DATA_NAME (field 15) is missing: the line has 1 field(s)"},
        {"S!!!!!!!!!!!ETCH!TOP!!LINE!!1!2!3!4\r\n",
         "column GRAPHIC_DATA_5 (field 21) is missing: the line has 20 field(s)"},
        {"S!!!!!!!!!!!ETCH!TOP!!ARC!!1!2!3!4!5!6!7!8!\r\n",
         "column GRAPHIC_DATA_9 (field 25) is missing: the line has 24 field(s)"},
        {"S!!!!!!!!!!!BOARD GEOMETRY!OUTLINE!!LINE!!1!2!1,5!4!5\r\n",
         "column GRAPHIC_DATA_3: \"1,5\" is not a number"},
        {"S!!!!!!!!!!!ETCH!NEW!!LINE!!1!2!3!4!\r\n",
         "column GRAPHIC_DATA_5 (field 21) is missing: the line has 20 field(s)"},
    };
    for (const auto& b : broken) {
        const std::string table = kSymHeader + line("ETCH", "TOP", "1", "2", "3", "4") + b.row;
        const auto got = read(table);
        EXPECT_EQ(got.first, "board_sym.txt, line 3: " + b.error) << b.row;
        EXPECT_EQ(got.second, read(test::withColumnInFront(table)).second) << b.row;
    }
}

// --- symbol and component tables ---

TEST_F(Readers, SymbolAndComponentTablesCompleteKnownParts) {
    // C1 and U2 exist before the tables are read. The tables only complete known parts; rows for
    // X9 or an empty REFDES create nothing.
    board.CompList.add("C1", TComPoint{.PartName = "CAP", .Value = "old"});
    board.CompList.add("U2", TComPoint{.PartNumber = "keep"});
    // REFDES matches ignoring case (c1), and SYM_ROTATE 89.5 and 90.5 both give 90. The
    // empty-REFDES row is dropped before its x is parsed, so it raises no error.
    readSymbolTable(board, input("A!REFDES!SYM_ROTATE!\nS!c1!89.5!\nS!U2!90.5!\nS!X9!1!\nS!!x!\n",
                                 "comps.txt"));
    EXPECT_EQ(board.CompList[board.CompList.find("C1")].Rotation, 90);
    EXPECT_EQ(board.CompList[board.CompList.find("U2")].Rotation, 90);

    readComponentTable(board,
                       input("A!REFDES!PART_NUMBER!VALUE!\nS!C1!PN-7!!\nS!X9!a!b!\n", "props.txt"));
    const TComPoint& c1 = board.CompList[board.CompList.find("C1")];
    EXPECT_EQ(c1.PartNumber, "PN-7");
    EXPECT_EQ(c1.Value, "");    // an empty field empties it
    EXPECT_EQ(c1.PartName, ""); // a missing column empties its field only
    EXPECT_EQ(board.CompList[board.CompList.find("U2")].PartNumber, "keep");
    EXPECT_EQ(board.CompList.size(), 2); // nothing created

    // 89.5 was accepted and rounded, but a non-numeric rotation fails with a whole-number message.
    EXPECT_EQ(errorOf([&] {
                  readSymbolTable(board,
                                  input("A!REFDES!SYM_ROTATE!\nS!C1!ninety!\n", "comps.txt"));
              }),
              "comps.txt, line 2: column SYM_ROTATE: \"ninety\" is not a whole number in range");
    EXPECT_EQ(
        errorOf([&] { readComponentTable(board, input("A!PART_NUMBER!\nS!x!\n", "props.txt")); }),
        "props.txt, line 2: column REFDES is missing from the header on line 1");
}

// --- display preparation ---

struct AreaCase {
    const char* name;
    PointF pinMin, pinMax, outlineMin, outlineMax;
    bool extended;
    PointF wantMin, wantMax;
    int rotation;
};

// Lets gtest print a case by its name.
void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

class Preparation : public ::testing::TestWithParam<AreaCase> {};

TEST_P(Preparation, DisplayAreaMarginsAndRotation) {
    const AreaCase& c = GetParam();
    Board b;
    b.BoardMin = c.pinMin;
    b.BoardMax = c.pinMax;
    b.OutlineMin = c.outlineMin;
    b.OutlineMax = c.outlineMax;
    // prepareVisualization rewrites BoardMin and BoardMax in place and returns the window setups.
    const ViewSetup setup = prepareVisualization(b, c.extended);
    EXPECT_FLOAT_EQ(b.BoardMin.x, c.wantMin.x);
    EXPECT_FLOAT_EQ(b.BoardMin.y, c.wantMin.y);
    EXPECT_FLOAT_EQ(b.BoardMax.x, c.wantMax.x);
    EXPECT_FLOAT_EQ(b.BoardMax.y, c.wantMax.y);
    EXPECT_EQ(setup.Windows[0].Rotation, c.rotation);
    EXPECT_EQ(setup.Windows[1].Rotation, c.rotation);
    // The outline holds four corners; corner 1 is (max x, min y) of the final area.
    ASSERT_EQ(b.BoardOutline.size(), 4u);
    EXPECT_EQ(b.BoardOutline[1].X, b.BoardMax.x);
    EXPECT_EQ(b.BoardOutline[1].Y, b.BoardMin.y);
}

// Starting extents of a board with nothing read: min lies above max.
const PointF kNoMin{1e9f, 1e9f};
const PointF kNoMax{-1e9f, -1e9f};

// The cases fit this rule: min drops by 5% of the width, then max rises by 5% of the width from
// the new min. For 0..100 that gives -5 and 100 + 0.05 × 105 = 105.25. A taller area turns both
// windows by 90. The inverted case follows the same arithmetic: 1e9 + 0.05 × 2e9 = 1.1e9.
INSTANTIATE_TEST_SUITE_P(
    Area, Preparation,
    ::testing::Values(
        AreaCase{
            "PinsOnly", {0, 0}, {100, 100}, kNoMin, kNoMax, false, {-5, -5}, {105.25f, 105.25f}, 0},
        AreaCase{"TallTurns",
                 {0, 0},
                 {100, 150},
                 kNoMin,
                 kNoMax,
                 false,
                 {-5, -7.5f},
                 {105.25f, 157.875f},
                 90},
        AreaCase{"WideStays",
                 {0, 0},
                 {150, 100},
                 kNoMin,
                 kNoMax,
                 false,
                 {-7.5f, -5},
                 {157.875f, 105.25f},
                 0},
        AreaCase{"NoPinsUsesOutline",
                 kNoMin,
                 kNoMax,
                 {0, 0},
                 {100, 100},
                 false,
                 {-5, -5},
                 {105.25f, 105.25f},
                 0},
        AreaCase{"ExtendedTakesOutline",
                 {10, 10},
                 {20, 20},
                 {0, 0},
                 {100, 100},
                 true,
                 {-5, -5},
                 {105.25f, 105.25f},
                 0},
        AreaCase{"NotExtendedIgnoresOutline",
                 {0, 0},
                 {100, 100},
                 {-50, -50},
                 {500, 500},
                 false,
                 {-5, -5},
                 {105.25f, 105.25f},
                 0},
        AreaCase{"NothingStaysInverted",
                 kNoMin,
                 kNoMax,
                 kNoMin,
                 kNoMax,
                 false,
                 {1.1e9f, 1.1e9f},
                 {-1.105e9f, -1.105e9f},
                 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(PreparationCaptions, WindowsLayersCaptionsAndPanelHeight) {
    Board b;
    b.LayerCount = 6;
    b.NeuFileName = "board_rte.txt";
    b.BomFileName = "board.BOM";
    b.BoardMin = {0, 0};
    b.BoardMax = {1, 1};
    b.ValuesHidden = true;
    const ViewSetup setup = prepareVisualization(b, false);
    // Window 0 shows the last copper layer, 6, and window 1 shows layer 1. Each caption joins the
    // layer, the table name and the BOM name.
    EXPECT_EQ(setup.Windows[0].Layer, 6);
    EXPECT_EQ(setup.Windows[0].Caption, "Layer 6 - board_rte.txt    board.BOM");
    EXPECT_EQ(setup.Windows[1].Layer, 1);
    EXPECT_EQ(setup.Windows[1].Caption, "Layer 1 - board_rte.txt    board.BOM");
    EXPECT_EQ(setup.CompInfoPanelHeight, 17);
}

TEST(PreparationArea, BeyondTheSingleRangeIsRefusedByItsValues) {
    struct Case {
        PointF min, max;
        bool shown;
    };
    // The width and its 5% margins must stay finite floats. -3.4e38..3.4e38 overflows in the
    // width, and 3.3e38 overflows once its margin is added. -3e38..0 and ±1e30 stay finite.
    for (const Case& c : {Case{{-3.4e38f, 0}, {3.4e38f, 1}, false}, // the extent overflows
                          Case{{0, 0}, {3.3e38f, 1}, false},        // its margin overflows
                          Case{{0, -3e38f}, {1, 0}, true}, Case{{-1e30f, 0}, {1e30f, 1}, true}}) {
        Board b;
        b.LayerCount = 2;
        b.BoardMin = c.min;
        b.BoardMax = c.max;
        if (c.shown) {
            prepareVisualization(b, false);
            EXPECT_TRUE(std::isfinite(b.BoardMax.x - b.BoardMin.x));
            EXPECT_TRUE(std::isfinite(b.BoardMax.y - b.BoardMin.y));
            continue;
        }
        try {
            prepareVisualization(b, false);
            ADD_FAILURE() << c.max.x;
        } catch (const Error& e) {
            // The refusal starts with the minimum corner printed to nine significant digits.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The board's area from (%1, %2) to")
                                                   .arg(double(c.min.x), 0, 'g', 9)
                                                   .arg(double(c.min.y), 0, 'g', 9)))
                << e.message().toStdString();
        }
    }
}

} // namespace
