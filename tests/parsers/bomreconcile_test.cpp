/*
 * Checks reconcileBom, which links pins to parts by designator, sorts the parts, renames DNP parts
 * where the plain name is free, and compares every part with a bill of materials, giving one row
 * per part and one per entry that names no part. The Reconcile fixture builds a Board straight
 * through CompList.add, addNet and addPin, runs the reconciliation over an in-memory bill or none,
 * and reads back rows, parts and the messages ScriptedInteraction collected. Its BomWarningState
 * lives across runs, which lets the warning about bill-only parts show once. Other tests fix how
 * normaliseBomLine and bomEntryOf turn a line into an entry and how coordinateText prints a
 * single.
 */
#include "core/errors.h"
#include "core/parsers/bomreconcile.h"
#include "support/testsupport.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

using namespace parvix;
using parvix::test::ScriptedInteraction;

namespace {

// Expected word for word in ui.messages, bare CR included.
const QString kNotInNeutralWarning = QStringLiteral(
    "Found parts in BOM, which are not found in neutral file\rSee details under Tools/BOM");
// The remark on a row whose designator is in the bill only.
const QString kFoundOnlyInBom = QStringLiteral("* Found in BOM, but not in neutral file*");

// Defaults "TYPE", "V1" and "V2" let the tests tell kept values from replaced or blanked ones.
TComPoint partOf(std::string number, std::string name = "TYPE", std::string value = "V1",
                 std::string value2 = "V2") {
    TComPoint c;
    c.PartNumber = std::move(number);
    c.PartName = std::move(name);
    c.Value = std::move(value);
    c.Value2 = std::move(value2);
    return c;
}

/// A board built directly through the model, reconciled with a bill given as text.
class Reconcile : public ::testing::Test {
protected:
    void part(const std::string& designator, TComPoint comp = partOf("PN")) {
        board.CompList.add(designator, std::move(comp));
    }
    /// Adds a pin to net "N"; returns its store index.
    Index pin(const std::string& name, std::int32_t side = 1, std::int32_t symRotation = 0) {
        // Every pin goes on the one net "N", made on first use.
        Index net = board.findNet("N");
        if (net == kNone)
            net = board.addNet("N");
        TPinPoint p;
        p.Net = net;
        p.PinName = name;
        // One side sets both layers; 999 and 0 are replaced during reconciliation, as the first
        // test shows.
        p.FirstLayer = side;
        p.LastLayer = side;
        p.SymRotation = symRotation;
        return board.addPin(std::move(p));
    }
    // The stream is held by the fixture, so it stays alive until the next run replaces it.
    BomResult run(const std::string& bom, const QString& name = QStringLiteral("board.BOM")) {
        mStream = test::streamOf(bom);
        return reconcileBom(board, name, mStream.get(), ui, warnings);
    }
    // No name and no stream is a run without a bill.
    BomResult runWithoutBom() { return reconcileBom(board, {}, nullptr, ui, warnings); }

    // A missing designator throws with its name instead of indexing with kNone.
    const TComPoint& comp(std::string_view designator) {
        const Index i = board.CompList.find(designator);
        if (i == kNone)
            throw std::runtime_error("no part " + std::string(designator));
        return board.CompList[i];
    }
    // The first row with that caption is returned.
    const BomRow& row(const BomResult& r, const QString& caption) {
        for (const BomRow& b : r.rows)
            if (b.caption == caption)
                return b;
        throw std::runtime_error("no row " + caption.toStdString());
    }

    Board board;
    ScriptedInteraction ui;
    BomWarningState warnings;
    std::unique_ptr<MemoryStream> mStream;
};

TEST_F(Reconcile, PinsFindTheirPartsAtTheSortedPositions) {
    board.LayerCount = 4;
    part("U2");
    part("c1");
    part("R9");
    part("R10");
    part("U-1"); // a designator with "-": its pins cut at the first "-" and miss it
    TComPoint top = partOf("PN");
    top.Rotation = 300;
    top.Side = 4;
    part("X1", top);
    const Index u2a = pin("U2-1", 999, 90);
    const Index u2b = pin("u2-2", 1, 270); // letter case ignored; the name follows the part
    const Index u2c = pin("U2-3", 0, 180);
    const Index x1 = pin("X1-1", 0, 90);
    const Index r9 = pin("R9-1", 1);
    const Index uMinus = pin("U-1-1", 999);
    const Index stray = pin("Q5-1", 999);

    const BomResult r = runWithoutBom();

    ASSERT_FALSE(board.CompList.sorted());
    // Designators sort ignoring letter case and compare as text: c1, R10 before R9, U-1 before U2
    // ('-' sorts before '2'), X1; PartIndex and CompList[i] use these positions.
    EXPECT_EQ(r.designators, (std::vector<std::string>{"c1", "R10", "R9", "U-1", "U2", "X1"}));
    auto at = [&](Index i) -> const TPinPoint& {
        return board.PinStore[static_cast<std::size_t>(i)];
    };
    // R9 is at position 2, U2 at position 4.
    EXPECT_EQ(at(r9).PartIndex, 2);
    EXPECT_EQ(at(u2a).PartIndex, 4);
    EXPECT_EQ(at(u2b).PartIndex, 4);
    EXPECT_EQ(at(u2b).PinName, "U2-2");
    // U2's pins carry 90, 270 and 180, so its rotation becomes 270; X1 keeps 300 because its pin's
    // 90 is lower.
    EXPECT_EQ(board.CompList[4].Rotation, 270); // the largest SymRotation
    EXPECT_EQ(board.CompList[5].Rotation, 300); // never lowered
    // Sides: 999 -> LayerCount..999, 0 -> the part's Side, 1 stays.
    EXPECT_EQ(std::pair(at(u2a).FirstLayer, at(u2a).LastLayer), std::pair(4, 999));
    EXPECT_EQ(std::pair(at(u2c).FirstLayer, at(u2c).LastLayer), std::pair(1, 1));
    EXPECT_EQ(std::pair(at(x1).FirstLayer, at(x1).LastLayer), std::pair(4, 4));
    EXPECT_EQ(std::pair(at(r9).FirstLayer, at(r9).LastLayer), std::pair(1, 1));
    // Without a part the pin keeps what the neutral file said.
    for (Index i : {uMinus, stray}) {
        EXPECT_EQ(at(i).PartIndex, kNone);
        EXPECT_EQ(std::pair(at(i).FirstLayer, at(i).LastLayer), std::pair(999, 999));
    }
    EXPECT_EQ(at(uMinus).PinName, "U-1-1");
}

TEST_F(Reconcile, WithoutPartsPinsStayUnlinked) {
    const Index p = pin("U1-1", 999);
    const BomResult r = runWithoutBom();
    EXPECT_TRUE(r.rows.empty());
    EXPECT_TRUE(r.designators.empty());
    EXPECT_EQ(board.PinStore[static_cast<std::size_t>(p)].PartIndex, kNone);
    EXPECT_EQ(board.PinStore[static_cast<std::size_t>(p)].FirstLayer, 999);
}

// "DNP" anywhere in a designator, in capitals, marks the part not placed; the marker is dropped
// only when the plain name is still free.
TEST_F(Reconcile, DnpPartsAreNotPlacedAndLoseTheMarkerWithoutCollisions) {
    part("DNP_R12", partOf("PN-12"));
    part("DNP_C7", partOf("PN-7"));
    part("C7", partOf("PN-C7"));
    part("DNP_R8");
    part("DNPR8"); // sorts after DNP_R8, whose plain name it would take
    part("XDNPx"); // "DNP" anywhere; "Xx" would collide with xx (letter case ignored)
    part("xx");
    part("dnp_R5"); // the marker is case-sensitive
    pin("DNP_R12-1");
    pin("DNP_C7-2");
    pin("DNPR8-1");
    pin("XDNPx-4");

    const BomResult r = runWithoutBom();

    // Sorted positions: C7, DNP_C7, DNP_R12, dnp_R5, DNP_R8, DNPR8, XDNPx, xx.
    EXPECT_EQ(r.designators, (std::vector<std::string>{"C7", "DNP_C7", "R12", "dnp_R5", "R8",
                                                       "DNPR8", "XDNPx", "xx"}));
    EXPECT_EQ(board.CompList.find("DNP_R12"), kNone);
    // Lookup ignores letter case: "r12" finds R12 at position 2.
    EXPECT_EQ(board.CompList.find("r12"), 2);
    EXPECT_EQ(board.CompList.find("DNPR8"), 5);
    for (const char* d : {"R12", "DNP_C7", "R8", "DNPR8", "XDNPx"}) {
        SCOPED_TRACE(d);
        // Each marked part gets NOTPLACED and a single blank for both values, and keeps its
        // PartName.
        EXPECT_EQ(comp(d).PartNumber, "NOTPLACED");
        EXPECT_EQ(comp(d).Value, " ");
        EXPECT_EQ(comp(d).Value2, " ");
        EXPECT_EQ(comp(d).PartName, "TYPE");
    }
    EXPECT_EQ(comp("C7").PartNumber, "PN-C7");
    EXPECT_EQ(comp("dnp_R5").PartNumber, "PN");
    // Pin names follow the new designators.
    std::vector<std::string> names;
    board.forEachPin([&](const TPinPoint& p) { names.push_back(p.PinName); });
    // The expected order is the reverse of the order the pins were added in.
    EXPECT_EQ(names, (std::vector<std::string>{"XDNPx-4", "DNPR8-1", "DNP_C7-2", "R12-1"}));
}

struct LineCase {
    const char* name;
    std::string line;
    // nullopt means the line gives no entry.
    std::optional<BomEntry> entry;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class BomLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BomLine, GivesItsEntry) {
    EXPECT_EQ(bomEntryOf(normaliseBomLine(GetParam().line)), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BomLine,
    ::testing::Values(
        LineCase{"NineBytesSkipped", "R1=123456", std::nullopt},
        LineCase{"TenBytesRead", "R1=1234567", BomEntry{"R1", "1234567"}},
        LineCase{"LengthCountsAfterNormalising", "  R1=12\t\t345  \r", std::nullopt},
        LineCase{"EqualsLineKeepsItsRest", "C3=4711 100nF   10%", BomEntry{"C3", "4711 100nF 10%"}},
        LineCase{"EqualsLineIsNotUnquoted", "C3='4711' 'x'", BomEntry{"C3", "'4711' 'x'"}},
        LineCase{"Words", "10 4711 C3 100nF 10%", BomEntry{"C3", "4711 100nF 10%"}},
        LineCase{"WordsWithTabsAndRuns", "\t 10\t\t4711   C3  100nF \t10% \x01\r",
                 BomEntry{"C3", "4711 100nF 10%"}},
        LineCase{"ThreeWords", "1 PN-4711 C3", BomEntry{"C3", "PN-4711"}},
        LineCase{"QuotedWords", "'1' '4711' 'C3' '100nF'", BomEntry{"C3", "4711 '100nF'"}},
        LineCase{"ShortQuotesStay", "1 '' 'x'C3 rest", BomEntry{"x'C", "'' rest"}},
        LineCase{"ThreeByteQuote", "1 'ab C3 restrest", BomEntry{"C3", "a restrest"}},
        LineCase{"MissingWordsAreEmpty", "ABCDEFGHIJ 4711", BomEntry{"", "4711"}},
        LineCase{"Comment", "# R1=1234567890", std::nullopt},
        LineCase{"OnlyBlanks", "      \t      \t   ", std::nullopt},
        LineCase{"LeadingControlByteStays", "\x01R1=123456", BomEntry{"\x01R1", "123456"}},
        LineCase{"HighByteIsNotTrimmed", "R1=123456\xE4", BomEntry{"R1", "123456\xE4"}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Reconcile, ComparesEveryPartWithTheBill) {
    part("C1", partOf("PN-1000"));
    part("C2", partOf("PN-2000"));
    part("C3", partOf("PN-3000"));
    part("C4", partOf("PN-4000"));
    part("C5", partOf("PN-5000"));
    part("C6", partOf("PN-6000"));
    part("R7", partOf("PN-7000"));
    part("C8", partOf("PN-8000"));
    // C1's trailing blank is trimmed; C3 gives its number 4711 as words; C5's line has 7 bytes and
    // is skipped; r7 finds R7 in spite of letter case; C8's quotes do not stop its match.
    const BomResult r = run("# generated\r\n"
                            "neutralfile=board.rte\r\n"
                            "C1=PN-1000 \r\n"
                            "C2=PN-2000 100nF 10%\r\n"
                            "10 4711 C3 100nF 10%\r\n"
                            "C4=PN-999999\r\n"
                            "C6=PN-6000 first\r\n"
                            "c6=PN-666666 second\r\n"
                            "r7=PN-7000 lower\r\n"
                            "C8='PN-8000' rest\r\n"
                            "X9=PN-900 extra text\r\n"
                            "NEUTRALFILE=other.rte\r\n"
                            "C5=1234\r\n"); // too short: C5 is not in the bill
    ASSERT_TRUE(r.bomRead);

    struct Expect {
        const char* designator;
        const char* number;
        const char* name;
        const char* value;
        const char* value2;
        int match;
    };
    for (const Expect& e : {
             Expect{"C1", "PN-1000", "TYPE", "V1", "V2", 1},
             Expect{"C2", "PN-2000", "TYPE", "BOM: 100nF 10%", "V2", 1},
             Expect{"C3", "4711", "", "BOM: 100nF 10%", "", 0},
             Expect{"C4", "PN-999999", "", "", "", 0},
             Expect{"C5", "NOT FOUND IN BOM", "", "", "", 0},
             Expect{"C6", "PN-6000", "TYPE", "BOM: first", "V2", 1},
             Expect{"R7", "PN-7000", "TYPE", "BOM: lower", "V2", 1},
             Expect{"C8", "PN-8000", "TYPE", "BOM: rest", "V2", 1},
         }) {
        SCOPED_TRACE(e.designator);
        const TComPoint& c = comp(e.designator);
        EXPECT_EQ(c.PartNumber, e.number);
        EXPECT_EQ(c.PartName, e.name);
        EXPECT_EQ(c.Value, e.value);
        EXPECT_EQ(c.Value2, e.value2);
        EXPECT_EQ(c.BomMatch, e.match);
        EXPECT_EQ(row(r, e.designator).subItems[1], e.match ? "=" : "NOT EQAL");
    }

    // The parts in list order, then what only the bill has: the first "neutralfile" entry is
    // dropped, the second one is an entry like any other; c6's second entry names a part.
    ASSERT_EQ(r.rows.size(), 10u);
    // Part rows follow the sorted order, so C8 comes before R7.
    EXPECT_EQ(r.rows[6].caption, "C8");
    EXPECT_EQ(r.rows[7].caption, "R7");
    EXPECT_EQ(r.rows[8], (BomRow{"X9", {"PN-900 extra text", kFoundOnlyInBom}}));
    EXPECT_EQ(r.rows[9], (BomRow{"NEUTRALFILE", {"other.rte", kFoundOnlyInBom}}));
    // One warning for both X9 and NEUTRALFILE.
    EXPECT_EQ(ui.messages, QStringList{kNotInNeutralWarning});
}

TEST_F(Reconcile, PartRowHoldsEveryColumn) {
    TComPoint c = partOf("PN-1", "CAP", "4.7uF", "X7R");
    c.X = 1234.56f;
    c.Y = 1250.0f;
    c.Side = 4;
    c.Rotation = 270;
    part("C1", c);
    EXPECT_EQ(run("C1=PN-1 0805 only").rows,
              (std::vector<BomRow>{{"C1",
                                    {"PN-1", "=", "CAP", "No Geo???", "BOM: 0805 only", "X7R",
                                     "1234.56005859375", "1250", "4", "270"}}}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Reconcile, DnpEntriesAndEmptyValuesMeanNotPlaced) {
    part("DNP_R12", partOf("PN-12")); // becomes R12, NOTPLACED
    part("R13", partOf("PN-130"));
    part("DNP_C7", partOf("PN-7")); // keeps its name: C7 exists
    part("C7", partOf("PN-C7"));
    part("RESISTOR5", partOf("PN-5"));
    part("RESISTOR6", partOf("PN-6"));
    const BomResult r = run("DNP_R12=4711 xyz\n" // -> R12=NOTPLACED
                            "DNP_R13=PN-130\n"   // R13 has a value: stays DNP_R13=NOTPLACED
                            "R13=PN-130 real\n"
                            "DNP_C7=PN-777777\n" // C7 has a value: stays DNP_C7=NOTPLACED
                            "C7=PN-C7 ceramic\n"
                            "RESISTOR5=\n"             // empty value -> NOTPLACED
                            "RESISTOR6=\n"             // first entry of RESISTOR6 ...
                            "RESISTOR6=PN-6 later\n"); // ... so this one is never looked up

    // DNP_R12 takes the plain name R12 and matches the bill's NOTPLACED.
    EXPECT_EQ(comp("R12").PartNumber, "NOTPLACED");
    EXPECT_EQ(comp("R12").BomMatch, 1);
    EXPECT_EQ(comp("R12").Value, " ");
    EXPECT_EQ(comp("R13").BomMatch, 1);
    EXPECT_EQ(comp("R13").Value, "BOM: real");
    EXPECT_EQ(comp("DNP_C7").PartNumber, "NOTPLACED");
    EXPECT_EQ(comp("DNP_C7").BomMatch, 1);
    EXPECT_EQ(comp("C7").BomMatch, 1);
    EXPECT_EQ(comp("RESISTOR5").PartNumber, "NOTPLACED");
    // An empty bill value gives NOTPLACED but no match.
    EXPECT_EQ(comp("RESISTOR5").BomMatch, 0);
    EXPECT_EQ(comp("RESISTOR6").PartNumber, "NOTPLACED");
    // Only the first RESISTOR6 entry is looked up; its empty value gives NOTPLACED, which differs
    // from PN-6.
    EXPECT_EQ(row(r, "RESISTOR6").subItems[1], "NOT EQAL");

    ASSERT_EQ(r.rows.size(), 7u); // 6 parts and DNP_R13, which names no part
    EXPECT_EQ(r.rows[6], (BomRow{"DNP_R13", {"NOTPLACED", kFoundOnlyInBom}}));
}

TEST_F(Reconcile, WithoutBillEveryPartKeepsItsDataAndABlankRemark) {
    part("C1", partOf("PN-1", "CAP", "1uF", "X5R"));
    part("DNP_C2", partOf("PN-2"));
    const BomResult r = runWithoutBom();
    EXPECT_FALSE(r.bomRead);
    ASSERT_EQ(r.rows.size(), 2u);
    // Without a bill the remark is a single blank and the values stay as they were.
    EXPECT_EQ(r.rows[0].subItems.mid(0, 6),
              (QStringList{"PN-1", " ", "CAP", "No Geo???", "1uF", "X5R"}));
    EXPECT_EQ(r.rows[1].subItems.mid(0, 6),
              (QStringList{"NOTPLACED", " ", "TYPE", "No Geo???", " ", " "}));
    EXPECT_EQ(comp("C1").BomMatch, 0);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Reconcile, EmptyBillStopsTheLoadWithAMessage) {
    part("C1");
    // An empty bill aborts the load with LoadAbort and a message that names the file.
    EXPECT_THROW(run("", "empty.BOM"), LoadAbort);
    EXPECT_EQ(ui.messages, QStringList{"The bill of materials empty.BOM is empty."});
}

TEST_F(Reconcile, BillOfBlankLinesIsReadAndMatchesNothing) {
    part("C1");
    // Blank lines, unlike an empty bill, are read and give no entries.
    const BomResult r = run("\r\n   \r\n");
    EXPECT_TRUE(r.bomRead);
    EXPECT_EQ(comp("C1").PartNumber, "NOT FOUND IN BOM");
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(Reconcile, NamedBillWithoutStreamIsTheReadersError) {
    part("C1");
    try {
        // A named bill with a null stream raises the reader's own error.
        reconcileBom(board, "board.BOM", nullptr, ui, warnings);
        FAIL() << "no error";
    } catch (const ReaderError& e) {
        EXPECT_EQ(e.message(), "TaaReadFilter.Create: the stream cannot be nil");
    }
}

TEST_F(Reconcile, WarnsOncePerProgramRun) {
    const std::string bom = "X1=PN-1 only here\nX2=PN-2 only here\n";
    run(bom);
    EXPECT_EQ(ui.messages, QStringList{kNotInNeutralWarning}); // once for two such rows
    // The same warning state marks the warning as shown, so the next load stays quiet; a fresh
    // state shows it again.
    board.reset();
    run(bom);
    EXPECT_EQ(ui.messages.size(), 1); // the next load keeps quiet
    BomWarningState restarted;
    board.reset();
    mStream = test::streamOf(bom);
    reconcileBom(board, "board.BOM", mStream.get(), ui, restarted);
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST(CoordinateText, GeneralFormatOfTheSingleValue) {
    const QLocale previous;
    // A German default locale, with ',' as its decimal point, must not change the output; the
    // previous locale is restored at the end.
    QLocale::setDefault(
        QLocale(QLocale::German, QLocale::Germany)); // "," would be its decimal point
    // 1234.56f is exactly 1234.56005859375 as a double, which 15 significant digits print in full.
    EXPECT_EQ(coordinateText(1234.56f), "1234.56005859375");
    EXPECT_EQ(coordinateText(1250.0f), "1250");
    EXPECT_EQ(coordinateText(-0.1f), "-0.100000001490116");
    EXPECT_EQ(coordinateText(0.0f), "0");
    EXPECT_EQ(coordinateText(4527.559f), "4527.55908203125");
    // A tie at the 15th digit rounds away from zero, as the list has always shown it.
    EXPECT_EQ(coordinateText(1712.86254882812f), "1712.86254882813");
    EXPECT_EQ(coordinateText(-665.715942382812f), "-665.715942382813");
    EXPECT_EQ(coordinateText(-0.0f), "0");
    // 1e16f is 10000000272564224, too long for 15 digits, so it prints in exponent form.
    EXPECT_EQ(coordinateText(1e16f), "1.00000002725642e+16");
    EXPECT_EQ(coordinateText(1e-5f), "9.99999974737875e-06");
    QLocale::setDefault(previous);
}

TEST(CoordinateText, SameTextAsQtForEveryKindOfSingle) {
    std::mt19937 rng(5);
    int checked = 0;
    for (int i = 0; i < 300000; ++i) {
        // Random bit patterns cover subnormals, infinities and the largest values; the second
        // number is a board-like value rounded to three decimals.
        const float bits = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        const float board =
            std::round(std::uniform_real_distribution<float>(-1e5f, 1e5f)(rng) * 1000.0f) / 1000.0f;
        for (const float v : {bits, board}) {
            if (std::isnan(v))
                continue;
            ASSERT_EQ(coordinateText(v), QString::number(static_cast<double>(v), 'g', 15)) << v;
            ++checked;
        }
    }
    // Of the 600000 values only NaNs are skipped, so more than 590000 must be checked.
    EXPECT_GT(checked, 590000);
}

TEST(RealBill, EveryLineOfTheSampleIsAnEntry) {
    const std::string bytes = test::readFile(test::dataPath("samples/real-4layer/board.BOM"));
    auto stream = test::streamOf(bytes);
    Board board;
    ScriptedInteraction ui;
    BomWarningState warnings;
    const BomResult r = reconcileBom(board, "board.BOM", stream.get(), ui, warnings);
    // No parts on this board: every one of the 61 entries is a row of its own.
    ASSERT_EQ(r.rows.size(), 61u);
    EXPECT_EQ(r.rows[0], (BomRow{"J86", {"*KeyStone 54 KSTONE54TH", kFoundOnlyInBom}}));
    EXPECT_EQ(r.rows[60], (BomRow{"R400", {"*0R R-0402", kFoundOnlyInBom}}));
}

} // namespace
