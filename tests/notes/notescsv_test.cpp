// Notes as CSV: the writer and reader of the text, the export, and a measurement round read in.

#include "core/errors.h"
#include "core/notes/notescsv.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

// The expected texts show a field is quoted when it holds a comma, a quote, a line break or a
// leading space, while "b c" and the empty field stay bare, and every line ends in CR LF.
TEST(NotesCsv, FieldsQuotedOnlyWhereNeeded) {
    EXPECT_EQ(csvLine({"a", "b c", ""}), "a,b c,\r\n");
    // A quote inside a field is doubled, so say "hi" is written as "say ""hi""" within the field's
    // own quotes.
    EXPECT_EQ(csvLine({"x,y", "say \"hi\"", "two\nlines", " lead"}),
              "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\",\" lead\"\r\n");
}

TEST(NotesCsv, ReadBackWhatIsWrittenWithItsLines) {
    const QStringList one{"x,y", "say \"hi\"", "two\r\nlines", ""};
    const QStringList two{"plain", "ü"};
    // A UTF-8 byte order mark leads the text; the first field must still read back as "x,y", so
    // the parser has to pass over the mark.
    const QByteArray text = "\xEF\xBB\xBF" + (csvLine(one) + "\r\n" + csvLine(two)).toUtf8();
    // The name given here starts every error message, as "t.csv:2:" in the next test shows.
    const std::vector<CsvRecord> records = parseCsv(text, "t.csv");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields, one);
    EXPECT_EQ(records[0].line, 1);
    EXPECT_EQ(records[1].fields, two);
    EXPECT_EQ(records[1].line, 4); // after a field of two lines and a blank line
}

TEST(NotesCsv, BrokenQuotesNameTheLine) {
    const struct {
        const char* text;
        const char* where;
    } cases[] = {{"a,b\nc,\"open\nstill open", "t.csv:2:"}, {"a\n\"x\"y,z", "t.csv:2:"}};
    for (const auto& c : cases) {
        try {
            parseCsv(c.text, "t.csv");
            // Getting here means the broken text was accepted, which fails the case.
            ADD_FAILURE() << c.text;
        } catch (const FormatError& e) {
            EXPECT_TRUE(e.message().startsWith(c.where)) << e.message().toStdString();
        }
    }
}

// Two predicates, both ignoring letter case: judging by the round test, the first accepts the pins
// U1-1 and U1-2 and the second the net VCC, so importRound can tell a pin from a net.
PointNames names() {
    return {[](const QString& n) {
                return n.compare("U1-1", Qt::CaseInsensitive) == 0 ||
                       n.compare("U1-2", Qt::CaseInsensitive) == 0;
            },
            [](const QString& n) { return n.compare("VCC", Qt::CaseInsensitive) == 0; }};
}

TEST(NotesRound, ReadIntoTheNotesKeepingWhatWasMeasured) {
    NoteBook book;
    Note measured;
    measured.name = "U1-1";
    measured.text = "checked before";
    measured.value(MeasureKind::Diode).value = 0.61;
    book.put(measured, 10);

    // The header, the line starting with '#' and the blank line give no points, so four of the
    // seven lines count, as the returned 4 shows.
    const QByteArray csv = "Point,Kind,Expected,Tolerance\r\n"
                           "# the rails first\r\n"
                           "vcc,V,3.3V,5%\r\n"
                           "\r\n"
                           "u1-1,diode,0.6,0.05\r\n"
                           "U1-2,R,4k7\r\n"
                           "U1-2,voltage\r\n";
    EXPECT_EQ(importRound(book, csv, "round.csv", names(), 20), 4u);

    ASSERT_EQ(book.round().size(), 4u);
    // The round keeps the point as written ("vcc") while the note is found under "VCC"; the kind
    // "V" maps to Voltage.
    EXPECT_TRUE((book.round()[0] == RoundPoint{NoteTarget::Net, "vcc", MeasureKind::Voltage}));
    // U1-2 has no expected value on this line, and "voltage" spelled out still maps to Voltage.
    EXPECT_EQ(book.round()[3].kind, MeasureKind::Voltage);
    const Note* vcc = book.find(NoteTarget::Net, "VCC");
    ASSERT_NE(vcc, nullptr);
    // "3.3V" reads as 3.3 with its unit dropped, and "5%" keeps its percent form as text.
    EXPECT_EQ(vcc->value(MeasureKind::Voltage).expected, 3.3);
    EXPECT_EQ(vcc->value(MeasureKind::Voltage).toleranceText(), "5%");
    const Note* u11 = book.find(NoteTarget::Pin, "U1-1");
    EXPECT_EQ(u11->text, "checked before");
    EXPECT_EQ(u11->value(MeasureKind::Diode).value, 0.61);
    // The import keeps the text and the measured 0.61; against 0.6 with tolerance 0.05 it lies
    // inside, so the state is Good.
    EXPECT_EQ(u11->state(), NoteState::Good);
    // "4k7" reads as 4700.
    EXPECT_EQ(book.find(NoteTarget::Pin, "U1-2")->value(MeasureKind::Resistance).expected, 4700);
}

TEST(NotesRound, BadLinesAreAllNamedAndNothingChanges) {
    NoteBook book;
    const QByteArray csv = "U1-1,V,3.3\n"
                           "U9-9,V,3.3\n"
                           "U1-1,amps,3\n"
                           "U1-1,V,three\n"
                           "U1-1,V,3,lots\n"
                           "U1-1\n"
                           "U1-1,V,3,1,extra\n";
    try {
        importRound(book, csv, "round.csv", names(), 5);
        FAIL() << "accepted";
    } catch (const FormatError& e) {
        const QStringList lines = e.message().split('\n');
        ASSERT_EQ(lines.size(), 6) << e.message().toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(lines[i].startsWith(QStringLiteral("round.csv:%1: ").arg(i + 2)))
                << lines[i].toStdString();
        EXPECT_TRUE(lines[0].contains("U9-9"));
    }
    EXPECT_TRUE(book.empty());
    EXPECT_TRUE(book.round().empty());
}

TEST(NotesExport, CsvAndJsonHoldEveryLiveNote) {
    NoteBook book;
    Note n;
    n.name = "J1-1";
    n.text = "feeds, \"the\" rail";
    // Value 12.1 against expected 12 and tolerance 1 lies inside, which gives the "good" state in
    // both exports.
    n.value(MeasureKind::Voltage) = {12.1, 12, 1, false};
    book.put(n, 1700000000000);
    Note gone;
    gone.target = NoteTarget::Part;
    gone.name = "R1";
    gone.text = "x";
    book.put(gone, 1);
    book.remove(NoteTarget::Part, "R1", 2);

    // Reading the export back with the same parser checks the quoting of the comma and the quotes
    // in the text; the removed R1 leaves just the header and one row.
    const std::vector<CsvRecord> rows = parseCsv(notesCsv(book).toUtf8(), "export");
    ASSERT_EQ(rows.size(), 2u);
    const QStringList& header = rows[0].fields;
    const QStringList& row = rows[1].fields;
    ASSERT_EQ(row.size(), header.size());
    // Columns are looked up by their header name, so their order is not fixed here.
    EXPECT_EQ(row[header.indexOf("name")], "J1-1");
    EXPECT_EQ(row[header.indexOf("text")], n.text);
    EXPECT_EQ(row[header.indexOf("state")], "good");
    EXPECT_EQ(row[header.indexOf("voltage")], "12.1");
    EXPECT_EQ(row[header.indexOf("voltage tolerance")], "1");
    EXPECT_EQ(row[header.indexOf("modified")], "2023-11-14T22:13:20Z");

    const QJsonArray notes = notesExportJson(book)["notes"].toArray();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]["voltage"]["state"].toString(), "good");
    EXPECT_EQ(notes[0]["voltage"]["value"].toDouble(), 12.1);
}

} // namespace
