// The generator's interleaved order: the board of the exports' order, its etch rows mixed over
// nets and layers.

#include "boardgen.h"
#include "core/load/loadsequence.h"
#include "modeldump.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace parvix;
using parvix::tools::RowOrder;

namespace {

// Every test here uses these sizes: 12000 etch rows give 11999 consecutive pairs, and 200 parts
// put 806 outline rows before the first etch row.
gen::Options options(bool interleave) {
    gen::Options o;
    o.seed = 7;
    o.layers = 6;
    o.parts = 200;
    o.pins = 900;
    o.vias = 300;
    o.lines = 12000;
    o.interleave = interleave;
    return o;
}

// Two maps compare equal only when both runs produced the same file names with the same bytes.
std::map<std::string, std::string> tables(const gen::Options& o) {
    std::map<std::string, std::string> out;
    for (gen::File& f : gen::generate(o))
        out[f.name] = std::move(f.bytes);
    return out;
}

/// The table's lines without their CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
    // Expects every line, the last one too, to end in CR LF.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Returns field n of a '!'-separated row, counting the leading S or A field as 0; for
// "S!GND!ETCH!", field 1 is GND.
std::string field(const std::string& row, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i)
        at = row.find('!', at) + 1;
    return row.substr(at, row.find('!', at) - at);
}

constexpr int kNetName = 10;
constexpr int kClass = 11;
constexpr int kSubclass = 12;

/// Of the wiring table's consecutive etch rows, the share on the same net and the share on the
/// same layer.
std::pair<double, double> sameNetAndLayer(const std::string& wiring) {
    const std::vector<std::string> lines = linesOf(wiring);
    int pairs = 0, sameNet = 0, sameLayer = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (field(lines[i - 1], kClass) != "ETCH" || field(lines[i], kClass) != "ETCH")
            continue;
        ++pairs;
        sameNet += field(lines[i - 1], kNetName) == field(lines[i], kNetName);
        sameLayer += field(lines[i - 1], kSubclass) == field(lines[i], kSubclass);
    }
    EXPECT_GT(pairs, 10000);
    return {double(sameNet) / pairs, double(sameLayer) / pairs};
}

TEST(Interleave, ShufflesOnlyTheEtchRowsOfTheWiringTableAndAlwaysAlike) {
    const auto grouped = tables(options(false));
    const auto mixed = tables(options(true));
    ASSERT_EQ(grouped.size(), mixed.size());
    for (const auto& [name, bytes] : grouped) {
        ASSERT_TRUE(mixed.contains(name)) << name;
        // Only the wiring table may change: shuffleRows draws from its own generator, so every
        // other file comes out byte for byte alike.
        if (name != "board_sym.txt") {
            EXPECT_EQ(bytes, mixed.at(name)) << name;
        }
    }
    std::vector<std::string> a = linesOf(grouped.at("board_sym.txt"));
    std::vector<std::string> b = linesOf(mixed.at("board_sym.txt"));
    ASSERT_EQ(a.size(), b.size());
    // The header and the outline rows before the first etch row stay where they were.
    std::size_t firstEtch = 1;
    while (field(a[firstEtch], kClass) != "ETCH")
        ++firstEtch;
    EXPECT_GT(firstEtch, 800u);
    for (std::size_t i = 0; i < firstEtch; ++i)
        ASSERT_EQ(a[i], b[i]) << "line " << i + 1;
    EXPECT_NE(a, b);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);

    EXPECT_EQ(mixed, tables(options(true))) << "the order follows the seed alone";
    gen::Options other = options(true);
    other.seed = 8;
    EXPECT_NE(mixed.at("board_sym.txt"), tables(other).at("board_sym.txt"));
}

// With 300 nets of 40 etch rows each, grouped pairs share a net about 39 times in 40, and a layer
// drawn anew from six only on a net change or in one row of ten mostly stays the same; shuffled,
// pairs share a net about once in 300 and a layer about once in six.
TEST(Interleave, ConsecutiveEtchRowsMostlyOfOtherNetsAndLayers) {
    const auto [groupedNet, groupedLayer] =
        sameNetAndLayer(tables(options(false)).at("board_sym.txt"));
    EXPECT_GT(groupedNet, 0.9);
    EXPECT_GT(groupedLayer, 0.8);
    const auto [mixedNet, mixedLayer] = sameNetAndLayer(tables(options(true)).at("board_sym.txt"));
    EXPECT_LT(mixedNet, 0.05);
    EXPECT_LT(mixedLayer, 0.3); // six layers
}

/// The first line where two dumps differ, for a failure's message.
std::string firstDifference(const std::string& a, const std::string& b) {
    // Shows the whole line around the first differing character, taken from each dump.
    const auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const auto lineOf = [](const std::string& s, std::string::const_iterator at) {
        const std::size_t from = s.rfind('\n', static_cast<std::size_t>(at - s.begin()));
        const std::size_t begin = from == std::string::npos ? 0 : from + 1;
        return s.substr(begin, s.find('\n', begin) - begin);
    };
    return lineOf(a, x) + "\n" + lineOf(b, y);
}

/// Loads the tables as the viewer does (from one folder, so that the paths in the model agree),
/// every etch layer in one colour.
std::string load(const std::map<std::string, std::string>& files, const QTemporaryDir& dir,
                 RowOrder order) {
    // Every call writes into the same layout folder; the grouped and mixed maps hold the same file
    // names, so each load overwrites all files of the one before.
    const QString folder = dir.filePath("layout");
    for (const auto& [name, bytes] : files)
        test::writeFile(QDir(folder).filePath(QString::fromStdString(name)), bytes);
    Board board;
    test::ScriptedInteraction ui;
    LoadContext context;
    LoadOptions o;
    // Replaces the loader's random choice with a fixed one, the middle of n, so that two loads of
    // tables with the same content can give equal dumps.
    o.wiring.random = [](int n) { return n / 2; };
    const LoadResult r =
        GlobFileOpen(board, QDir(folder).filePath("board_rte.txt"), ui, context, o);
    EXPECT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    EXPECT_GT(board.LineStore.size(), 12000u);
    return tools::dumpBoard(board, order);
}

TEST(Interleave, BothOrdersLoadToTheSameBoard) {
    QTemporaryDir dir;
    const auto grouped = tables(options(false));
    auto mixed = tables(options(true));
    // Ignored compares the dumps without regard to the line store's order, so both orders must
    // give one board; Kept must tell them apart.
    const std::string groupedModel = load(grouped, dir, RowOrder::Ignored);
    const std::string mixedModel = load(mixed, dir, RowOrder::Ignored);
    EXPECT_TRUE(groupedModel == mixedModel) << firstDifference(groupedModel, mixedModel);
    EXPECT_NE(load(grouped, dir, RowOrder::Kept), load(mixed, dir, RowOrder::Kept))
        << "the line store is in another order";

    // One etch row moved to another net is another board.
    std::vector<std::string> lines = linesOf(mixed.at("board_sym.txt"));
    // The wiring table has 12807 lines, with etch rows at indexes 807 to 12806, so the middle one,
    // 6403, is an etch row.
    std::string& row = lines[lines.size() / 2];
    const std::string net = field(row, kNetName);
    ASSERT_FALSE(net.empty());
    // Matching together with the following !ETCH! hits the NET_NAME field only; replacing the
    // leading '!' and the name moves the row to GND, or to VCC when it was on GND, so the net
    // always changes.
    row.replace(row.find("!" + net + "!ETCH!"), net.size() + 1, net == "GND" ? "!VCC" : "!GND");
    std::string& wiring = mixed.at("board_sym.txt");
    wiring.clear();
    for (const std::string& l : lines)
        wiring += l + "\r\n";
    // groupedModel equals the unchanged mixed board, so the moved row alone must make the dumps
    // differ.
    EXPECT_NE(groupedModel, load(mixed, dir, RowOrder::Ignored));
}

} // namespace
