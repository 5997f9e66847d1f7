/*
 * Tests TaaReadTextFilter, a buffered line reader over a ByteStream. Lines end at LF and every CR
 * is dropped wherever it stands, even when a line spans several refills of
 * TaaReadBufferFilter::kBufferSize bytes. The filter also offers a raw Read, a line count, an
 * optional size limit, and a Seek that only answers a position-and-size query. Misuse throws
 * ReaderError with the source "readlnstream".
 */
#include "core/errors.h"
#include "core/io/linereader.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace parvix;
using parvix::test::streamOf;

namespace {

// Reads until AtEnd, so empty input gives no lines and a final LF adds no empty line.
std::vector<std::string> readAll(const std::string& bytes) {
    auto s = streamOf(bytes);
    TaaReadTextFilter r(s.get());
    std::vector<std::string> lines;
    while (!r.AtEnd())
        lines.push_back(r.ReadLine());
    return lines;
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

class LineSplitting : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineSplitting, GivesTheLinesOfTheBytes) {
    EXPECT_EQ(readAll(GetParam().bytes), GetParam().lines);
}

// The last argument names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Reader, LineSplitting,
    ::testing::Values(
        LinesCase{"FinalLineFeedAddsNoEmptyLine", "a\nb\n", {"a", "b"}},
        LinesCase{"LastLineWithoutLineEnd", "a\nbc", {"a", "bc"}},
        LinesCase{"CrLfLikeLf", "a\r\nb", {"a", "b"}}, LinesCase{"LoneCrVanishes", "a\rb", {"ab"}},
        LinesCase{"CrAnywhereDropped", "\ra\r\r\nb\r", {"a", "b"}},
        LinesCase{"EmptyLinesKept", "\n\nx", {"", "", "x"}}, LinesCase{"EmptyInput", "", {}},
        LinesCase{"ZeroByteKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}}),
    [](const auto& param) { return std::string(param.param.name); });

// 3 * kBufferSize + 17 bytes force the line to be gathered over at least three refills, with the
// CR LF on both sides still stripped.
TEST(LineReader, LineLongerThanTheBufferComesWhole) {
    const std::string longLine(3 * TaaReadBufferFilter::kBufferSize + 17, 'x');
    const auto lines = readAll("head\r\n" + longLine + "\r\ntail");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "tail");
}

TEST(LineReader, CrLfSplitAcrossBufferBorderStillEndsTheLine) {
    // The CR is the buffer's last byte, the LF the next buffer's first.
    std::string bytes(TaaReadBufferFilter::kBufferSize - 1, 'a');
    bytes += "\r\nb";
    const auto lines = readAll(bytes);
    ASSERT_EQ(lines.size(), 2u);
    // A length of kBufferSize - 1 shows that the CR left at the first buffer's end was dropped,
    // not kept on the line.
    EXPECT_EQ(lines[0].size(), static_cast<std::size_t>(TaaReadBufferFilter::kBufferSize - 1));
    EXPECT_EQ(lines[1], "b");
}

TEST(LineReader, LinesInPlaceAndGatheredReadTheSame) {
    // Lines of every length over several buffers, with CR LF, lone CRs and bare LFs: the lines
    // handed out in place and those gathered across refills follow the same rules.
    std::mt19937 random(3);
    std::string bytes;
    std::vector<std::string> want;
    while (bytes.size() < 4 * static_cast<std::size_t>(TaaReadBufferFilter::kBufferSize)) {
        // Lengths from 0 to 299 include empty lines. About one letter in 97 is followed by a CR,
        // which must vanish from the line read.
        std::string line(random() % 300, 'x');
        std::string raw;
        for (char& c : line) {
            c = static_cast<char>('a' + random() % 26);
            raw += c;
            if (random() % 97 == 0)
                raw += '\r';
        }
        want.push_back(line);
        bytes += raw + (random() % 2 ? "\r\n" : "\n");
    }
    auto s = streamOf(bytes);
    TaaReadTextFilter r(s.get());
    std::vector<std::string> got;
    while (!r.AtEnd())
        got.emplace_back(got.size() % 2 ? std::string(r.ReadLineView()) : r.ReadLine());
    EXPECT_EQ(got, want);
    // lineNumber counts every line handed out by either call.
    EXPECT_EQ(r.lineNumber(), static_cast<int>(want.size()));
}

TEST(LineReader, EmptyStreamIsAtEndAndReadsEmpty) {
    auto s = streamOf("");
    TaaReadTextFilter r(s.get());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.ReadLine(), "");
    EXPECT_EQ(r.ReadLine(), ""); // past the end is not an error
}

// The limit of 4 bytes ends the input after "abc\n" only as far as AtEnd is concerned: ReadLine
// still returns the next line from the stream.
TEST(LineReader, ExplicitSizeSmallerThanStreamEndsEarly) {
    auto s = streamOf("abc\ndef\nghi\n");
    TaaReadTextFilter r(s.get(), 4);
    EXPECT_FALSE(r.AtEnd());
    EXPECT_EQ(r.ReadLine(), "abc");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.ReadLine(), "def"); // the bytes are still there to read
}

TEST(LineReader, CountsLines) {
    auto s = streamOf("a\nb\n");
    TaaReadTextFilter r(s.get());
    r.ReadLine();
    r.ReadLine();
    EXPECT_EQ(r.lineNumber(), 2);
}

// The 40000 bytes span several refills. A request larger than what is left returns just the rest,
// here 40000 - 5 = 39995 bytes.
TEST(LineReader, BufferedReadCopiesAcrossRefills) {
    std::string bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += static_cast<char>('a' + i % 26);
    auto s = streamOf(bytes);
    TaaReadTextFilter r(s.get());
    std::string got(bytes.size() + 10, '\0');
    EXPECT_EQ(r.Read(got.data(), 5), 5);
    EXPECT_EQ(r.Read(got.data() + 5, static_cast<std::int64_t>(bytes.size()) + 10),
              static_cast<std::int64_t>(bytes.size()) - 5);
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    EXPECT_TRUE(r.AtEnd());
}

// Returns the message of a ReaderError thrown by f after checking its source, or "(no error)" when
// f returns. Any other exception passes through.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ReaderError& e) {
        EXPECT_EQ(e.source(), "readlnstream");
        return e.message().toStdString();
    }
    return "(no error)";
}

TEST(LineReader, MisuseGivesItsErrorTexts) {
    EXPECT_EQ(errorOf([] { TaaReadTextFilter r(nullptr); }),
              "TaaReadFilter.Create: the stream cannot be nil");

    auto s = streamOf("abc\n");
    TaaReadTextFilter r(s.get());
    EXPECT_EQ(errorOf([&] { r.Write("x", 1); }),
              "TaaReadFilter.Write: a read-only filter cannot write");
    // 7 is none of the SeekOrigin values. The expected message ends in a space.
    EXPECT_EQ(errorOf([&] { r.Seek(0, 7); }), "TaaReadFilter.Seek: invalid origin ");
    EXPECT_EQ(errorOf([&] { r.Seek(3, int(SeekOrigin::Current)); }),
              "TaaReadFilter.Seek: a read-only filter cannot seek");
    EXPECT_EQ(errorOf([&] { r.Seek(0, int(SeekOrigin::Beginning)); }),
              "TaaReadFilter.Seek: a read-only filter cannot seek");

    // The size query: position, then end (sets the getting-size state), then back.
    EXPECT_EQ(r.Seek(0, int(SeekOrigin::Current)), 0);
    // Seeking to the end returns the size, 4. Until a seek to the beginning, reads and the other
    // seeks throw.
    EXPECT_EQ(r.Seek(0, int(SeekOrigin::End)), 4);
    EXPECT_EQ(errorOf([&] { r.ReadLine(); }),
              "TaaReadFilter.Read: cannot read whilst getting size");
    EXPECT_EQ(errorOf([&] { r.Seek(0, int(SeekOrigin::Current)); }),
              "TaaReadFilter.Seek: a read-only filter cannot seek");
    EXPECT_EQ(errorOf([&] { r.Seek(0, int(SeekOrigin::End)); }),
              "TaaReadFilter.Seek: a read-only filter cannot seek");
    // A seek to the beginning with offset 0 ends the size query and returns 0.
    EXPECT_EQ(r.Seek(0, int(SeekOrigin::Beginning)), 0);
    EXPECT_EQ(r.ReadLine(), "abc"); // reading works again
}

// Seek with Current reports the bytes consumed by reads, 3 for "ab\n", not the bytes already
// buffered.
TEST(LineReader, PositionCountsOnlyConsumedBytes) {
    auto s = streamOf("ab\ncd\n");
    TaaReadTextFilter r(s.get());
    r.ReadLine();
    EXPECT_EQ(r.Seek(0, int(SeekOrigin::Current)), 3); // the buffer holds all six bytes
}

} // namespace
