// The readout's texts: status panels of a hovered pin, the information panel's lines, numbers
// and the measured diagonal.

#include "core/query/readout.h"
#include "query/pinboards.h"

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Checks the readout texts for one hovered pin: the status fields with their suffixes, the
// information panel's lines, the pin's part, numbers in a seven-digit general format, and the
// diagonal text. The fixture puts three pins on GND. One belongs to C1, which has all texts. One
// belongs to R2, which has no number or value. One has no part. The huge coordinate 3.0e7 forces
// the number format into exponent form.
struct Fixture {
    Board b;
    Index withPart = kNone;
    Index noNumber = kNone;
    Index noPart = kNone;
    Fixture() {
        const Index c1 = b.CompList.add("C1", partWith("PN-1", "CAP", "100nF"));
        const Index r2 = b.CompList.add("R2", partWith("", "CAP", ""));
        b.CompList.makeUnsorted();
        const Index gnd = b.addNet("GND");
        withPart = addPinAt(b, gnd, "C1-1", 1234.5f, -0.25f, 1, 1, c1);
        noNumber = addPinAt(b, gnd, "R2-2", 3.0e7f, 0.1f, 1, 1, r2);
        noPart = addPinAt(b, gnd, "TP1", 0, 0);
    }
};

TEST(Readout, TheTextsOfAPinWithItsPart) {
    const Fixture f;
    // The C locale fixes the decimal point to '.'.
    const HoverTexts t = hoverTexts(f.b, f.withPart, QLocale::c());
    EXPECT_EQ(t.PinNet, "C1-1 (GND) <-pin(net)");
    EXPECT_TRUE(t.PartShown);
    EXPECT_EQ(t.PartNumber, "PN-1<-nrvno.");
    EXPECT_EQ(t.PartName, "CAP<-bez.");
    EXPECT_EQ(t.Value, "100nF<-value");
    EXPECT_EQ(t.Coordinates, "1234.5 -0.25");
    EXPECT_EQ(infoLines(f.b, f.withPart), (QStringList{"C1-1 (GND)", "PN-1", "CAP", "100nF"}));
}

TEST(Readout, EmptyPartTextsStayEmptyWithoutTheirSuffix) {
    const Fixture f;
    const HoverTexts t = hoverTexts(f.b, f.noNumber, QLocale::c());
    // An empty text gets no suffix, so the field stays "" rather than "<-nrvno.".
    EXPECT_EQ(t.PartNumber, "");
    EXPECT_EQ(t.PartName, "CAP<-bez.");
    EXPECT_EQ(t.Value, "");
    EXPECT_EQ(t.Coordinates, "3e+07 0.1");
    EXPECT_EQ(infoLines(f.b, f.noNumber), (QStringList{"R2-2 (GND)", "", "CAP", ""}));
}

TEST(Readout, APinWithoutAPartOrWithValuesHiddenShowsPinAndNetOnly) {
    Fixture f;
    for (const Index pin : {f.noPart, f.withPart}) {
        // The pin without a part shows only pin and net because it has no part. The pin with a
        // part does so only because values are hidden. Both give a single info line.
        f.b.ValuesHidden = pin == f.withPart;
        const HoverTexts t = hoverTexts(f.b, pin);
        EXPECT_FALSE(t.PartShown);
        EXPECT_TRUE(t.PinNet.endsWith(") <-pin(net)"));
        EXPECT_EQ(infoLines(f.b, pin).size(), 1);
    }
}

TEST(Readout, ThePartOfAPin) {
    const Fixture f;
    EXPECT_EQ(partOf(f.b, f.withPart), f.b.CompList.find("C1"));
    EXPECT_EQ(partOf(f.b, f.noPart), kNone);
    EXPECT_EQ(partOf(f.b, kNone), kNone);
    // A position equal to PinStore's size is one past the end, and answers kNone like kNone
    // itself.
    EXPECT_EQ(partOf(f.b, static_cast<Index>(f.b.PinStore.size())), kNone);
}

// Seven significant digits, like printf's %g: 12345678 rounds to 1.234568e+07, and 0.1+0.2 shows
// as 0.3. The German locale uses a decimal comma and a capital E.
TEST(Readout, NumbersInTheGeneralFormatWithSevenDigits) {
    const struct {
        double value;
        const char* c;
        const char* german;
    } cases[] = {{0, "0", "0"},
                 {1234.5, "1234.5", "1234,5"},
                 {1234567, "1234567", "1234567"},
                 {12345678, "1.234568e+07", "1,234568E+07"},
                 {0.1 + 0.2, "0.3", "0,3"},
                 {-0.000012345678, "-1.234568e-05", "-1,234568E-05"},
                 {2.0 / 3.0, "0.6666667", "0,6666667"}};
    for (const auto& c : cases) {
        EXPECT_EQ(generalNumber(c.value, QLocale::c()), c.c);
        EXPECT_EQ(generalNumber(c.value, QLocale(QLocale::German)), c.german);
    }
}

TEST(Readout, TheDiagonalInBoardUnits) {
    // The text is the length over the scale. sqrt(30²+40²) = 50 and 50/2 = 25, while sqrt(2)/3
    // gives 0.4714045.
    EXPECT_EQ(diagText(30, -40, 2.0f, QLocale::c()), "Diag: 25");
    EXPECT_EQ(diagText(0, 0, 0.5f, QLocale::c()), "Diag: 0");
    EXPECT_EQ(diagText(1, 1, 3.0f, QLocale::c()), "Diag: 0.4714045");
}

} // namespace
