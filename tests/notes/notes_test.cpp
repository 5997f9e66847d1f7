// Notes and measured values: reading values in their units, the states they give, the book of
// notes, its file content and its merge.

#include "core/errors.h"
#include "core/notes/notes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace parvix;

namespace {

// An input text and the value parseValue must give, or nullopt where it must reject the text.
struct ValueCase {
    const char* text;
    std::optional<double> value;
};

TEST(NoteValues, ReadAsTyped) {
    // The accepted forms include a comma as decimal point, surrounding spaces, units V, Ω and ohm
    // in any case, R for ohms, and m, u, k or M either after the number or in place of the point.
    // The rejected forms include digits after a letter used as the point, two points, an ampere
    // unit, a leading letter, an inner space and an exponent.
    const ValueCase cases[] = {
        {"3.3", 3.3},
        {"3.3V", 3.3},
        {" 0,652 v ", 0.652},
        {"-1.2 V", -1.2},
        {"5mV", 0.005},
        {"4k7", 4700},
        {"4.7k", 4700},
        {"4.7 kΩ", 4700},
        {"1M", 1e6},
        {"2M2 ohm", 2.2e6},
        {"10R", 10},
        {"470 Ohms", 470},
        {".5", 0.5},
        {"22uV", 22e-6},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"4.7k3", std::nullopt},
        {"1..2", std::nullopt},
        {"3.3 A", std::nullopt},
        {"k4", std::nullopt},
        {"3 3", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const ValueCase& c : cases) {
        const std::optional<double> v = parseValue(QString::fromUtf8(c.text));
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            // The allowed error is relative, 1e-12 of the expected value.
            EXPECT_NEAR(*v, *c.value, std::fabs(*c.value) * 1e-12) << c.text;
        }
    }
}

TEST(NoteValues, ShownWithTheirUnits) {
    // The prefix is chosen from the size: 4700 shows as 4.7 kΩ, while diode and voltage readings
    // show in V.
    EXPECT_EQ(formatValue(4700, MeasureKind::Resistance), QStringLiteral("4.7 kΩ"));
    EXPECT_EQ(formatValue(2.2e6, MeasureKind::Resistance), QStringLiteral("2.2 MΩ"));
    EXPECT_EQ(formatValue(470, MeasureKind::Resistance), QStringLiteral("470 Ω"));
    EXPECT_EQ(formatValue(0.6523, MeasureKind::Diode), QStringLiteral("0.6523 V"));
    EXPECT_EQ(formatValue(3.3, MeasureKind::Voltage), QStringLiteral("3.3 V"));
    // What is shown reads back as the value.
    EXPECT_DOUBLE_EQ(*parseValue(formatValue(4700, MeasureKind::Resistance)), 4700);
}

struct StateCase {
    const char* name;
    std::optional<double> value, expected;
    const char* tolerance;
    NoteState state;
};

TEST(NoteValues, StateFromExpectedAndTolerance) {
    // An absolute tolerance band includes its edge: 3.3 ± 0.1 accepts 3.4. A percent tolerance is
    // taken of the expected value: 5% of 5.0 is 0.25, so 5.25 is good. No tolerance means 10%, and
    // 0.33 around 3.3 accepts 3.6 but not 3.7. A negative expected value uses its size, so 10% of
    // 5 is 0.5.
    const StateCase cases[] = {
        {"nothing measured", std::nullopt, 3.3, "0.1", NoteState::NotMeasured},
        {"nothing expected", 3.3, std::nullopt, "", NoteState::NotMeasured},
        {"on the upper edge", 3.4, 3.3, "0.1", NoteState::Good},
        {"just above", 3.4001, 3.3, "0.1", NoteState::Bad},
        {"below", 3.1, 3.3, "0.1", NoteState::Bad},
        {"percent edge", 5.25, 5.0, "5%", NoteState::Good},
        {"percent out", 5.3, 5.0, "5%", NoteState::Bad},
        {"no tolerance: ten per cent", 3.6, 3.3, "", NoteState::Good},
        {"no tolerance: out", 3.7, 3.3, "", NoteState::Bad},
        {"negative expected", -5.4, -5.0, "10%", NoteState::Good},
    };
    for (const StateCase& c : cases) {
        Measurement m;
        m.value = c.value;
        m.expected = c.expected;
        // Every tolerance in the table, the empty one included, must be accepted.
        ASSERT_TRUE(m.setTolerance(QString::fromLatin1(c.tolerance))) << c.name;
        EXPECT_EQ(m.state(), c.state) << c.name;
    }
    Measurement m;
    // A negative or non-numeric tolerance is rejected, and an accepted one reads back unchanged.
    EXPECT_FALSE(m.setTolerance("-1"));
    EXPECT_FALSE(m.setTolerance("lots"));
    EXPECT_TRUE(m.setTolerance("2.5%"));
    EXPECT_EQ(m.toleranceText(), "2.5%");
}

// A good voltage and a resistance of 10 against 1000 expected make the whole note Bad. Setting
// stateSet then overrides the computed state.
TEST(NoteState, BadWinsAndTheHandOverrides) {
    Note n;
    n.value(MeasureKind::Voltage) = {3.3, 3.3, std::nullopt, false};
    EXPECT_EQ(n.state(), NoteState::Good);
    n.value(MeasureKind::Resistance) = {10, 1000, std::nullopt, false};
    EXPECT_EQ(n.state(), NoteState::Bad);
    n.stateSet = NoteState::Good;
    EXPECT_EQ(n.state(), NoteState::Good);
    EXPECT_EQ(n.valuesLine(), QStringLiteral("voltage 3.3 V, resistance 10 Ω"));
}

// Builds a note with only its target, name and text set.
Note note(NoteTarget target, const QString& name, const QString& text) {
    Note n;
    n.target = target;
    n.name = name;
    n.text = text;
    return n;
}

// A note is keyed by target and by name ignoring case, so a pin and a net of the same name are
// kept apart. Putting onto an existing key replaces the note and moves modified past the previous
// time, even when the time given equals it, and the count stays at 2.
TEST(NoteBook, KeysIgnoreCaseAndTargetsAreApart) {
    NoteBook book;
    book.put(note(NoteTarget::Pin, "U1-3", "first"), 10);
    book.put(note(NoteTarget::Net, "U1-3", "a net of that name"), 10);
    ASSERT_NE(book.find(NoteTarget::Pin, "u1-3"), nullptr);
    EXPECT_EQ(book.find(NoteTarget::Pin, "u1-3")->text, "first");
    EXPECT_EQ(book.find(NoteTarget::Net, "U1-3")->text, "a net of that name");
    EXPECT_EQ(book.find(NoteTarget::Part, "U1-3"), nullptr);

    book.put(note(NoteTarget::Pin, "u1-3", "second"), 10); // same millisecond: still later
    EXPECT_EQ(book.find(NoteTarget::Pin, "U1-3")->text, "second");
    EXPECT_GT(book.find(NoteTarget::Pin, "U1-3")->modified, 10);
    EXPECT_EQ(book.notes().size(), 2u);
}

// A note whose text is only blanks is removed but leaves a removal mark at time 200. A merge keeps
// whichever is newer, so the copy from time 100 loses in both directions, while a note from time
// 400 wins over the mark.
TEST(NoteBook, ABlankNoteOrARemovalLeavesAMarkThatAMergeRespects) {
    NoteBook mine;
    mine.put(note(NoteTarget::Part, "R5", "cracked"), 100);
    // theirs holds the note as it was at time 100.
    NoteBook theirs = mine;

    mine.put(note(NoteTarget::Part, "R5", "  "), 200); // emptied in the dialog
    EXPECT_EQ(mine.find(NoteTarget::Part, "R5"), nullptr);
    EXPECT_TRUE(mine.empty());
    // Returns false because the note is already gone.
    EXPECT_FALSE(mine.remove(NoteTarget::Part, "R5", 300));

    mine.merge(theirs); // the older copy does not come back
    EXPECT_EQ(mine.find(NoteTarget::Part, "R5"), nullptr);
    theirs.merge(mine);
    EXPECT_EQ(theirs.find(NoteTarget::Part, "R5"), nullptr);

    theirs.put(note(NoteTarget::Part, "R5", "replaced"), 400); // a later note does
    mine.merge(theirs);
    ASSERT_NE(mine.find(NoteTarget::Part, "R5"), nullptr);
    EXPECT_EQ(mine.find(NoteTarget::Part, "R5")->text, "replaced");
}

// Text with a line break and quotes, measured values, a set state, a time beyond 32 bits, a
// removal mark and a round of points must all survive a trip through JSON bytes. The three records
// are two notes and C3's removal mark.
TEST(NoteBook, TheFileContentReadsBackTheSame) {
    NoteBook book;
    Note pin = note(NoteTarget::Pin, "J1-2", "5 V rail in\nsecond line, \"quoted\"");
    pin.value(MeasureKind::Voltage) = {4.98, 5.0, 5.0, true};
    pin.value(MeasureKind::Diode).value = 0.45;
    pin.stateSet = NoteState::Bad;
    book.put(pin, 1700000000123);
    book.put(note(NoteTarget::Net, "GND", "ground"), 5);
    book.put(note(NoteTarget::Part, "C3", "gone"), 6);
    book.remove(NoteTarget::Part, "C3", 7);
    book.setRound({{NoteTarget::Pin, "J1-2", MeasureKind::Diode},
                   {NoteTarget::Net, "GND", MeasureKind::Resistance}},
                  8);

    const QByteArray bytes = QJsonDocument(book.toJson()).toJson();
    const NoteBook back = NoteBook::fromJson(QJsonDocument::fromJson(bytes).object(), "f");
    EXPECT_TRUE(back == book);
    EXPECT_EQ(back.records().size(), 3u);
    EXPECT_EQ(back.find(NoteTarget::Pin, "J1-2")->firstLine(), "5 V rail in");
}

// Each content must make fromJson throw an Error whose message contains the file name passed in.
// The cases cover a missing format, missing notes, a note that is not an object, an unknown
// target, a missing name, a value given as text, an unknown state, and a round point without a
// kind.
TEST(NoteBook, ContentThatIsNoNotesFileIsRefusedWithItsName) {
    const char* cases[] = {
        R"({"notes": []})",
        R"({"format": 1})",
        R"({"format": 1, "notes": [3]})",
        R"({"format": 1, "notes": [{"on": "via", "name": "X"}]})",
        R"({"format": 1, "notes": [{"on": "pin"}]})",
        R"({"format": 1, "notes": [{"on": "pin", "name": "A-1", "voltage": {"value": "3"}}]})",
        R"({"format": 1, "notes": [{"on": "pin", "name": "A-1", "state": "meh"}]})",
        R"({"format": 1, "notes": [], "round": {"points": [{"on": "net", "name": "N"}]}})",
    };
    for (const char* c : cases) {
        try {
            NoteBook::fromJson(QJsonDocument::fromJson(c).object(), "/x/notes.json");
            // Reached only when fromJson returned instead of throwing.
            ADD_FAILURE() << "accepted: " << c;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("/x/notes.json")) << c;
        }
    }
}

} // namespace
