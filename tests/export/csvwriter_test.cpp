/*
 * Tests compareNatural and NaturalLess, which order designators by the value of their digit runs
 * and by letters without regard to case. Also tests CsvWriter, which writes RFC 4180 records
 * ending in CRLF, turns Latin-1 input into UTF-8, prints numbers with a point in any locale and
 * reports a failed write as an error at flush.
 */
#include "core/export/csvwriter.h"
#include "core/export/naturalorder.h"
#include "core/errors.h"

#include <QBuffer>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

using namespace parvix;

namespace {

// compareNatural's result is judged only by its sign, so any magnitude passes.
int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(NaturalOrder, ComparesDigitRunsAsNumbersAndLettersIgnoringCase) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Equal numbers with more leading zeros sort later (R7 before R007), and letters that differ
    // only in case are tie-broken with upper case first (R1 before r1). Digit runs longer than any
    // integer type still compare by value, and digits sort before letters.
    const Case cases[] = {
        {"R2", "R10", -1},   {"R10", "R11", -1},   {"R10", "R2", 1},     {"r2", "R10", -1},
        {"C1", "R1", -1},    {"R1", "R1", 0},      {"R1", "R1A", -1},    {"R1A", "R1B", -1},
        {"U2-3", "U2-10", -1}, {"R7", "R007", -1}, {"R08", "R7", 1},
        {"R1", "r1", -1},    {"", "A", -1},        {"9", "A", -1},       {"R99999999999999999999", "R100000000000000000000", -1},
        {"\xC4" "1", "\xE4" "2", -1}, // letters of the 8-bit code page fold too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(compareNatural(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign.
        EXPECT_EQ(sign(compareNatural(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(NaturalOrder, SortsDesignatorsAsPeopleCount) {
    std::vector<std::string> names = {"R11", "C3", "R2", "R10", "r1", "C20", "R1", "U1-2"};
    std::sort(names.begin(), names.end(), NaturalLess());
    EXPECT_EQ(names,
              (std::vector<std::string>{"C3", "C20", "R1", "r1", "R2", "R10", "R11", "U1-2"}));
}

// The writer is flushed and destroyed before the buffer's bytes are read.
QByteArray written(const std::function<void(CsvWriter&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CsvWriter csv(buffer);
        write(csv);
        csv.flush();
    }
    return buffer.data();
}

TEST(CsvWriter, QuotesOnlyWhatRfc4180AsksAndEndsRecordsWithCrLf) {
    const QByteArray out = written([](CsvWriter& csv) {
        // empty() adds an empty last field, which appears as the trailing comma. field("") stays
        // unquoted, while a lone quote becomes four quotes.
        csv.field("plain").field("a,b").field("say \"hi\"").field("two\nlines").field("cr\r").empty();
        csv.endRow();
        csv.field("").field("\"").endRow();
    });
    EXPECT_EQ(out.toStdString(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\"cr\r\",\r\n"
                                 ",\"\"\"\"\r\n");
}

TEST(CsvWriter, WritesLatin1NamesAsUtf8) {
    const QByteArray out = written([](CsvWriter& csv) {
        csv.field("10\xB5" "F").field("\xC4,\xFF").text(QStringLiteral("Ω")).endRow();
    });
    EXPECT_EQ(out, QByteArray("10\xC2\xB5" "F,\"\xC3\x84,\xC3\xBF\",\xCE\xA9\r\n"));
}

TEST(CsvWriter, NumbersHaveAPointWhateverTheLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where it is installed; to_chars ignores it anyway
    const QByteArray out = written([](CsvWriter& csv) {
        csv.single(1.5f).single(0.1f).single(-2500.0f).fixed(12.7, 4).fixed(-0.00001, 4)
            .fixed(3.0, 4).fixed(0.0254, 4).integer(-90).endRow();
    });
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(before);
    // 0.1f is written as 0.1 rather than its full float expansion. fixed drops trailing zeros, and
    // a value that rounds to zero loses its sign.
    EXPECT_EQ(out.toStdString(), "1.5,0.1,-2500,12.7,0,3,0.0254,-90\r\n");
}

TEST(CsvWriter, WritesBigOutputsWhole) {
    const QByteArray out = written([](CsvWriter& csv) {
        for (int i = 0; i < 20000; ++i)
            csv.integer(i).field("x").endRow();
    });
    EXPECT_EQ(out.count("\r\n"), 20000);
    EXPECT_TRUE(out.endsWith("19999,x\r\n"));
}

TEST(CsvWriter, AFailedWriteIsAnError) {
    QBuffer buffer; // not open: every write fails
    CsvWriter csv(buffer);
    csv.field("x").endRow();
    // The failure surfaces at flush, not at field or endRow.
    EXPECT_THROW(csv.flush(), Error);
}

} // namespace
