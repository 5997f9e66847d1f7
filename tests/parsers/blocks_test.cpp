// The big tables are read in blocks on several threads. Whatever the block size and the number of
// threads, a read must give the very model of a read in one block on one thread: the same
// records in the same orders, the same progress, the same first error.

#include "core/errors.h"
#include "core/parsers/layerreader.h"
#include "core/parsers/neutralparser.h"
#include "core/parsers/padreader.h"
#include "core/parsers/wiringreader.h"
#include "modeldump.h"
#include "support/testsupport.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace parvix;

namespace {

/// A generated layout, its tables as strings.
struct Layout {
    std::string neutral, layers, pads, wiring;
};

const Layout& layout() {
    static const Layout l = [] {
        gen::Options o;
        o.seed = 4;
        o.layers = 5;
        o.parts = 300;
        o.pins = 1200;
        o.vias = 700;
        o.lines = 20000;
        o.bom = false;
        Layout out;
        for (const gen::File& f : gen::generate(o)) {
            if (f.name == "board_rte.txt")
                out.neutral = f.bytes;
            else if (f.name == "board_brd.txt")
                out.layers = f.bytes;
            else if (f.name == "board_pad.txt")
                out.pads = f.bytes;
            else if (f.name == "board_sym.txt")
                out.wiring = f.bytes;
        }
        return out;
    }();
    return l;
}

/// What a read left: the model, every progress text, the error.
struct Outcome {
    std::string model;
    QStringList progress;
    std::string error;
};

/// The table's lines (without their CR LF) and back.
std::vector<std::string> linesOf(const std::string& bytes) {
    // The text is split at each CR LF; a last line with no CR LF is kept whole because find gives
    // npos and substr takes the rest, and a final CR LF gives no empty line after it.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        // A bare CR or LF does not split a line, so damage made of such bytes stays inside the
        // line it was put into.
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
}
// Every line, the last included, ends in CR LF, so join(linesOf(s)) gives back s whenever s ends
// in CR LF.
std::string join(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines)
        bytes += l + "\r\n";
    return bytes;
}
// The search resumes after the inserted text, so a replacement that contains the searched text, as
// "\r\n" into "\n\r\n\r\r\n" below, does not loop.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

struct DamageCase {
    const char* name;
    std::function<std::string(const std::string&)> damage;
};
// gtest prints a case by its name, which keeps failure messages short.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

/// Applies f to the lines of a table.
std::function<std::string(const std::string&)>
onLines(std::function<void(std::vector<std::string>&)> f) {
    // The table is split into lines, changed by f and joined again with CR LF.
    return [f](const std::string& bytes) {
        std::vector<std::string> lines = linesOf(bytes);
        f(lines);
        return join(lines);
    };
}

class BlockReading : public ::testing::TestWithParam<DamageCase> {
protected:
    // The temporary file is opened only so it has a name, which every input below gives as its
    // container.
    void SetUp() override { ASSERT_TRUE(mContainer.open()); }

    /// Reads the neutral table, then the layer, pad and wiring tables, with the given pipeline,
    /// from streams that hold their bytes in memory (an archive's members) or read them (files).
    Outcome read(const std::string& neutral, const std::string& wiring, PipelineOptions pipeline,
                 bool inMemory) {
        // inMemory picks a stream over bytes held in memory (an archive's members); otherwise the
        // stream reads the bytes as a file would.
        const auto streamOf = [inMemory](const std::string& bytes) -> std::unique_ptr<ByteStream> {
            if (inMemory)
                return test::streamOf(bytes);
            return test::readingStreamOf(bytes);
        };
        Board board;
        test::ScriptedInteraction ui;
        Outcome out;
        try {
            auto stream = streamOf(neutral);
            parseNeutral(board,
                         NeutralInput{mContainer.fileName(), "board_rte.txt", stream.get(), "b"},
                         ui, pipeline);
            // The layer and pad tables are never damaged and are read from memory without the
            // pipeline, so only the neutral and wiring reads vary.
            auto layers = test::streamOf(layout().layers);
            readLayerList(board, {mContainer.fileName(), "board_brd.txt", layers.get()});
            auto pads = test::streamOf(layout().pads);
            readPadStacks(board, {mContainer.fileName(), "board_pad.txt", pads.get()});
            auto sym = streamOf(wiring);
            WiringOptions o;
            // The wiring reader's random choice is fixed to n / 3, so every read draws the same
            // numbers and two models can be compared.
            o.random = [](int n) { return n / 3; };
            o.pipeline = pipeline;
            parseWIR(board, {mContainer.fileName(), "board_sym.txt", sym.get()}, ui, o);
        } catch (const Error& e) {
            out.error = e.message().toStdString();
        }
        // The model becomes dump text, so comparing two reads is a comparison of strings.
        out.model = tools::dumpBoard(board);
        out.progress = ui.progressTexts;
        return out;
    }

    QTemporaryFile mContainer;
};

TEST_P(BlockReading, SmallBlocksOnSeveralThreadsReadAsOneBlock) {
    const DamageCase& c = GetParam();
    // Case names starting with "rte" damage the neutral table; all the others damage the wiring
    // table.
    const std::string neutral =
        std::string(c.name).starts_with("rte") ? c.damage(layout().neutral) : layout().neutral;
    const std::string wiring =
        std::string(c.name).starts_with("rte") ? layout().wiring : c.damage(layout().wiring);
    // A block of 2^40 bytes, larger than any table here, on one thread is the reference read.
    const Outcome whole = read(neutral, wiring, {std::int64_t{1} << 40, 1}, false);
    // Odd block sizes put the cuts everywhere, a CR LF's halves and header lines included.
    for (const bool inMemory : {true, false}) {
        for (const PipelineOptions split :
             {PipelineOptions{4099, 3}, PipelineOptions{65537, 2}, PipelineOptions{1, 2}}) {
            const Outcome blocks = read(neutral, wiring, split, inMemory);
            EXPECT_EQ(blocks.error, whole.error) << split.blockSize << " " << inMemory;
            EXPECT_EQ(blocks.progress, whole.progress) << split.blockSize << " " << inMemory;
            EXPECT_TRUE(blocks.model == whole.model) << split.blockSize << " " << inMemory;
        }
    }
    // The damaged tables stop with an error; the others read to their end.
    EXPECT_EQ(whole.error.empty(), std::string(c.name).ends_with("ok")) << whole.error;
}

/// A wiring line's field, for damaging numbers.
std::function<void(std::vector<std::string>&)> field(std::size_t line, std::size_t index,
                                                     std::string text) {
    // The line is split at each '!' and rebuilt with a '!' after every field, so any text after
    // the last '!' is not kept; an index past the line's fields or lines throws from at().
    return [=](std::vector<std::string>& lines) {
        std::vector<std::string> fields;
        std::size_t at = 0;
        const std::string& l = lines.at(line);
        for (std::size_t bang; (bang = l.find('!', at)) != std::string::npos; at = bang + 1)
            fields.push_back(l.substr(at, bang - at));
        fields.at(index) = text;
        std::string out;
        for (const std::string& f : fields)
            out += f + "!";
        lines.at(line) = out;
    };
}

// A plain fixture sharing read(); TEST_F uses it without a parameter.
class LongLines : public BlockReading {};

TEST_F(LongLines, StopTheReadAtTheLineWhereverTheBlocksAreCut) {
    // A line longer than the bound, in the middle, first, or last without a line break.
    struct Case {
        // true lengthens a line of board_sym.txt, false one of board_rte.txt.
        bool wiring;
        std::size_t line; ///< 0-based; the last line when `last`
        bool last;
    };
    for (Case c : {Case{true, 9000, false}, Case{true, 0, false}, Case{true, 0, true},
                   Case{false, 700, false}, Case{false, 0, true}}) {
        std::vector<std::string> lines = linesOf(c.wiring ? layout().wiring : layout().neutral);
        if (c.last)
            c.line = lines.size() - 1;
        // 1100 added bytes put the line past the 1000-byte bound whatever its own length.
        lines.at(c.line) += std::string(1100, 'x');
        std::string bytes = join(lines);
        if (c.last)
            bytes.resize(bytes.size() - 2); // no line break after it
        const std::string expected = std::string(c.wiring ? "board_sym.txt" : "board_rte.txt") +
                                     ", line " + std::to_string(c.line + 1) +
                                     ": the line is longer than 1000 bytes, the most a line of a "
                                     "table may hold";
        for (const bool inMemory : {true, false}) {
            for (PipelineOptions split :
                 {PipelineOptions{997, 3}, PipelineOptions{1, 2}, PipelineOptions{1000, 1}}) {
                split.maxLineBytes = 1000;
                const Outcome o = read(c.wiring ? layout().neutral : bytes,
                                       c.wiring ? bytes : layout().wiring, split, inMemory);
                EXPECT_EQ(o.error, expected) << c.line << " " << split.blockSize << " " << inMemory;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, BlockReading,
    ::testing::Values(
        DamageCase{"sym_ok", [](const std::string& s) { return s; }},
        DamageCase{"sym_bad_number_late", onLines(field(15000, 16, "1x"))},
        DamageCase{"sym_bad_width_early", onLines(field(7, 20, ""))},
        DamageCase{"sym_short_line",
                   onLines([](auto& l) { l.at(9000) = l.at(9000).substr(0, 60); })},
        DamageCase{"sym_header_swapped_ok", onLines([](auto& l) {
                       l.insert(l.begin() + 8000,
                                replaceAll(replaceAll(replaceAll(l[0], "GRAPHIC_DATA_1!", "T!"),
                                                      "GRAPHIC_DATA_2!", "GRAPHIC_DATA_1!"),
                                           "T!", "GRAPHIC_DATA_2!"));
                   })},
        DamageCase{"sym_header_again_ok", onLines([](auto& l) {
                       // Two copies of the header; the second index counts the first insert
                       // already made.
                       l.insert(l.begin() + 5000, l[0]);
                       l.insert(l.begin() + 12000, l[0]);
                   })},
        DamageCase{"sym_header_late_ok", onLines([](auto& l) {
                       const std::string h = l[0];
                       l.erase(l.begin());
                       l.insert(l.begin() + 6000, h);
                   })},
        DamageCase{"sym_header_loses_gd9", onLines([](auto& l) {
                       l.insert(l.begin() + 11000, replaceAll(l[0], "!GRAPHIC_DATA_9!", "!X!"));
                   })},
        DamageCase{"sym_cr_only_ok",
                   [](const std::string& s) { return replaceAll(s, "\r\n", "\r"); }},
        DamageCase{"sym_lf_and_empty_lines_ok",
                   [](const std::string& s) { return replaceAll(s, "\r\n", "\n\r\n\r\r\n"); }},
        DamageCase{"sym_no_final_break_ok",
                   [](const std::string& s) { return s.substr(0, s.size() - 2); }},
        DamageCase{"rte_ok", [](const std::string& s) { return s; }},
        DamageCase{"rte_bad_pin_x", onLines(field(500, 13, "x"))},
        DamageCase{"rte_bad_via_y", onLines(field(1500, 18, "1e99"))},
        DamageCase{"rte_empty_line", onLines([](auto& l) { l.insert(l.begin() + 1700, ""); })},
        DamageCase{"rte_cr_inside_ok",
                   onLines([](auto& l) { l.at(900).insert(l.at(900).find("!PIN!") + 2, "\r"); })},
        DamageCase{"rte_lf_only_ok",
                   [](const std::string& s) { return replaceAll(s, "\r\n", "\n"); }},
        DamageCase{"rte_trailing_empty_line", [](const std::string& s) { return s + "\n"; }},
        DamageCase{"rte_header_only", [](const std::string& s) { return linesOf(s)[0]; }}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
