/*
 * Exercises the board model: how nets, pins, vias and lines are stored and walked; the
 * case-insensitive net index and its sort order; the per-net line index grouped by layer;
 * ComponentList's sorted loading phase; reset; NameList; and FoldMap's batch look-up. Most tests
 * check results against a plain reference built in the test itself, such as std::sort with
 * compareText, a stable sort by layer, or FoldMap::find called key by key. The random tests use
 * fixed seeds, so any failure repeats on every run.
 */
#include "core/errors.h"
#include "core/model/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>

using namespace parvix;

namespace {

// Collects one net's pin names in the order pinsOf walks them. The net must be a valid index into
// NetList.
std::vector<std::string> pinNames(const Board& b, Index net) {
    std::vector<std::string> out;
    for (const TPinPoint& p : b.pinsOf(b.NetList[static_cast<std::size_t>(net)]))
        out.push_back(p.PinName);
    return out;
}

// Pins added as U1-1, U1-2, U1-3 come back as U1-3, U1-2, U1-1, and vias added with X 1 then 2
// come back as 2, 1, so each add puts the new element at the head of its list.
TEST(Board, ListsWalkNewestFirstAndNetsInOrderOfAppearance) {
    Board b;
    const Index gnd = b.addNet("GND");
    const Index vcc = b.addNet("VCC");
    for (const char* name : {"U1-1", "U1-2", "U1-3"}) {
        TPinPoint p;
        p.Net = gnd;
        p.PinName = name;
        b.addPin(p);
    }
    // Fields not named in the designated initializer are value-initialized.
    TViaPoint v1{.Net = vcc, .X = 1};
    TViaPoint v2{.Net = vcc, .X = 2};
    b.addVia(v1);
    b.addVia(v2);

    EXPECT_EQ(pinNames(b, gnd), (std::vector<std::string>{"U1-3", "U1-2", "U1-1"}));
    // VCC has vias but no pins, so pins and vias are kept as separate lists for each net.
    EXPECT_TRUE(b.pinsOf(b.NetList[static_cast<std::size_t>(vcc)]).empty());
    std::vector<float> xs;
    for (const auto& v : b.viasOf(b.NetList[static_cast<std::size_t>(vcc)]))
        xs.push_back(v.X);
    EXPECT_EQ(xs, (std::vector<float>{2, 1}));

    std::vector<std::string> walked;
    // Only GND holds pins here, so the walk over all pins matches that net's own newest-first
    // list.
    b.forEachPin([&](const TPinPoint& p) { walked.push_back(p.PinName); });
    EXPECT_EQ(walked, (std::vector<std::string>{"U1-3", "U1-2", "U1-1"}));
}

// findNet("GND") returns 0 for "gnd", so look-up folds case. The sort ignores case and goes past
// the first eight bytes: "data_bus1" comes before "DATA_BUS10", and "ALP" before "Alpha".
TEST(Board, NetIndexIgnoresCaseKeepsFirstSpellingAndSortsIgnoringCase) {
    Board b;
    b.addNet("gnd");
    b.addNet("Alpha");
    b.addNet("beta");
    b.addNet("ALP");        // a prefix sorts first
    b.addNet("DATA_BUS10"); // alike in their first eight bytes
    b.addNet("data_bus1");
    EXPECT_EQ(b.findNet("GND"), 0);
    EXPECT_EQ(b.findNet("ALPHA"), 1);
    EXPECT_EQ(b.findNet("nope"), kNone);
    std::vector<std::string> sorted;
    for (Index n : b.NetIndex.sortedNets())
        sorted.push_back(b.NetList[static_cast<std::size_t>(n)].Name);
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"ALP", "Alpha", "beta", "data_bus1", "DATA_BUS10", "gnd"}));
}

// Generates 3000 names, sorts their indices with compareText as the reference, and expects
// foldedOrder to give that same index order. An empty input must give an empty result.
TEST(Board, FoldedOrderIsCompareTextsOrder) {
    // Names unique ignoring case, from a few letters, digits and bytes above 127, often sharing
    // their first eight bytes or a shorter name's bytes: foldedOrder must give compareText's
    // order exactly.
    std::mt19937 random(4);
    // Letters that appear in both cases make names that collide once folded common, so the check
    // below rejects many candidates.
    const std::string alphabet = "aAbB_019\xe4\xc4-";
    std::vector<std::string> names;
    std::set<std::string> folded;
    // "DATA_BUS" is exactly eight bytes and "data_bus_" is nine, so many names share their first
    // eight bytes. The empty prefix together with a zero length can produce the empty name, and
    // the folded-set check admits it at most once.
    const std::string prefixes[] = {"", "DATA_BUS", "data_bus_", "N", "ABCDEFG"};
    while (names.size() < 3000) {
        std::string name = prefixes[random() % 5];
        const std::size_t length = random() % 12;
        for (std::size_t i = 0; i < length; ++i)
            name += alphabet[random() % alphabet.size()];
        // insert reports true only for a folded form not seen before, so no two names are equal
        // ignoring case. That keeps the reference sort from depending on where std::sort happens
        // to place equal items.
        if (folded.insert(foldCase(name)).second)
            names.push_back(name);
    }
    // The views point into names, so names must not change after this line.
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<Index> want(names.size());
    std::iota(want.begin(), want.end(), 0);
    std::sort(want.begin(), want.end(), [&](Index a, Index b) {
        return compareText(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)]) <
               0;
    });
    EXPECT_EQ(foldedOrder(views), want);
    EXPECT_TRUE(foldedOrder({}).empty());
}

// A net's Lines and FreeLines are separate list heads into one line store. Net 0 sees X1 values 3
// and 1, newest first, without the free line. The list is read through NetList[0] and through net,
// which are the same net here.
TEST(Board, LineListsAreSeparateHeadsIntoOneStore) {
    Board b;
    const Index net = b.addNet("N");
    b.addLine(b.NetList[0].Lines, TLinePoint{.X1 = 1});
    b.addLine(b.FreeLines, TLinePoint{.X1 = 2});
    b.addLine(b.NetList[static_cast<std::size_t>(net)].Lines, TLinePoint{.X1 = 3});
    std::vector<float> xs;
    for (const auto& l : b.lines(b.NetList[0].Lines))
        xs.push_back(l.X1);
    EXPECT_EQ(xs, (std::vector<float>{3, 1}));
    EXPECT_EQ(b.countLines(b.FreeLines), 1);
}

// Checks netLineIndex over 40 random boards. Net n owns runs NetRuns[n] up to NetRuns[n+1]. Each
// run covers Elements[Begin, End) for one layer. Read in order, the runs must equal that net's
// (layer, store index) pairs stable-sorted by layer.
TEST(Board, NetLineIndexGroupsEachNetsLinesByLayerInListOrder) {
    // Against the plain definition: a net's elements in list order, sorted by layer, stably.
    std::mt19937 random(9);
    for (int round = 0; round < 40; ++round) {
        Board b;
        const int nets = 1 + static_cast<int>(random() % 6);
        for (int n = 0; n < nets; ++n)
            b.addNet("N" + std::to_string(n));
        const int lines = static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            TLinePoint line;
            // Few layers per net, among them lines of no layer; now and then a free line.
            line.LayerIndex = static_cast<std::int16_t>(static_cast<int>(random() % 6) - 1);
            line.X1 = static_cast<float>(i);
            const auto net = static_cast<std::size_t>(random() % static_cast<unsigned>(nets));
            // About one line in ten goes to FreeLines, and such lines must appear in no net's
            // runs.
            b.addLine(random() % 10 == 0 ? b.FreeLines : b.NetList[net].Lines, line);
        }
        const NetLineIndex& index = b.netLineIndex();
        // One more entry than there are nets, so the last net's runs also have an end.
        ASSERT_EQ(index.NetRuns.size(), b.NetList.size() + 1);
        for (std::size_t n = 0; n < b.NetList.size(); ++n) {
            std::vector<std::pair<Index, Index>> want;
            for (auto it = b.lines(b.NetList[n].Lines).begin();
                 it != b.lines(b.NetList[n].Lines).end(); ++it)
                want.emplace_back(it->LayerIndex, it.index());
            std::stable_sort(want.begin(), want.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            std::vector<std::pair<Index, Index>> got;
            // Starts below the lowest layer, -1, so the first run passes the ascending check.
            Index previous = -2;
            for (std::uint32_t r = index.NetRuns[n]; r < index.NetRuns[n + 1]; ++r) {
                const NetLineIndex::Run& run = index.Runs[r];
                EXPECT_GT(run.Layer, previous); // one run per layer, in ascending order
                EXPECT_LT(run.Begin, run.End);
                previous = run.Layer;
                for (std::uint32_t k = run.Begin; k < run.End; ++k)
                    got.emplace_back(run.Layer, index.Elements[k]);
            }
            ASSERT_EQ(got, want) << "round " << round << ", net " << n;
        }
    }
}

// While sorted, the index returned by add and the one returned by find stay equal after later
// adds, and a name that is a duplicate ignoring case throws. makeUnsorted lays the items out in
// name order, so R10 with X 10 moves to position 1. After that, rename keeps positions, the old
// name is no longer found, and order() becomes 0, 1, 2. clear makes the list empty and sorted
// again.
TEST(ComponentList, SortedWhileLoadingThenPositionsFixed) {
    ComponentList list;
    const Index r10 = list.add("R10", TComPoint{.X = 10});
    list.add("c2", TComPoint{.X = 2});
    list.add("U1", TComPoint{.X = 1});
    EXPECT_TRUE(list.sorted());
    EXPECT_EQ(list.find("r10"), r10);
    EXPECT_THROW(list.add("r10", {}), Error); // duplicates are refused while sorted

    std::vector<std::string> order;
    for (Index i : list.order())
        order.push_back(list.name(i));
    EXPECT_EQ(order, (std::vector<std::string>{"c2", "R10", "U1"}));

    list.makeUnsorted();
    EXPECT_FALSE(list.sorted());
    EXPECT_EQ(list.name(0), "c2");
    EXPECT_EQ(list[1].X, 10);
    EXPECT_EQ(list.find("u1"), 2);

    list.rename(1, "A5"); // positions stay; the list does not re-sort
    EXPECT_EQ(list.find("A5"), 1);
    EXPECT_EQ(list.find("R10"), kNone);
    EXPECT_EQ(list.order(), (std::vector<Index>{0, 1, 2}));

    list.clear();
    EXPECT_TRUE(list.sorted());
    EXPECT_TRUE(list.empty());
}

// Both order() and, after makeUnsorted, the positions must equal a plain byte sort of the folded
// names, and find must give each name's position back.
TEST(ComponentList, OrderIsTheFoldedNamesByteOrderBeyondTheirFirstEightBytes) {
    // Names alike in their first eight bytes, a name that begins another, bytes above 0x7F, an
    // embedded zero byte, and names shorter than eight bytes.
    const std::vector<std::string> names = {"CONNECTOR12", "connector1",
                                            "CONNECTOR",   "CONNECTO",
                                            "CONN",        "C",
                                            "c\xE9",       std::string("C\0X", 3),
                                            "C\x01",       "CONNECTOR12A",
                                            "U10",         "U1",
                                            "U100000000",  "U10000000",
                                            "\xFF"};
    ComponentList list;
    for (const std::string& n : names)
        list.add(n, {});
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return foldCase(a) < foldCase(b); });
    std::vector<std::string> order;
    for (Index i : list.order())
        order.push_back(list.name(i));
    EXPECT_EQ(order, expected);

    list.makeUnsorted();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.name(static_cast<Index>(i)), expected[i]);
        EXPECT_EQ(list.find(expected[i]), static_cast<Index>(i)) << expected[i];
    }
}

// Every member is changed from its starting state, then reset is checked to restore each one:
// empty lists, FreeLines at kNone, LayerCount 2, and BoardMin at 1e9 above BoardMax at -1e9.
TEST(Board, ResetEmptiesEverything) {
    Board b;
    b.addNet("N");
    TPinPoint p;
    p.Net = 0;
    b.addPin(p);
    b.CompList.add("U1", {});
    b.CompList.makeUnsorted();
    b.PadStackList.add("VIA", {});
    b.LayerNameList.add("TOP");
    b.LayerList.add("ETCH-TOP", {});
    b.addLine(b.FreeLines, {});
    b.BoardOutline.push_back({});
    b.LayerCount = 6;
    b.BoardMin = {0, 0};
    b.ValuesHidden = true;
    b.NeuFileName = "x";

    b.reset();
    EXPECT_TRUE(b.NetList.empty());
    EXPECT_EQ(b.NetIndex.size(), 0);
    EXPECT_TRUE(b.PinStore.empty());
    EXPECT_TRUE(b.CompList.empty());
    EXPECT_TRUE(b.CompList.sorted());
    EXPECT_TRUE(b.PadStackList.empty());
    EXPECT_TRUE(b.LayerNameList.empty());
    EXPECT_TRUE(b.LayerList.empty());
    EXPECT_EQ(b.FreeLines, kNone);
    EXPECT_TRUE(b.BoardOutline.empty());
    EXPECT_EQ(b.LayerCount, 2);
    EXPECT_EQ(b.BoardMin, (PointF{1e9f, 1e9f}));
    EXPECT_EQ(b.BoardMax, (PointF{-1e9f, -1e9f}));
    EXPECT_FALSE(b.ValuesHidden);
    EXPECT_TRUE(b.NeuFileName.isEmpty());
}

// NameList keeps "TOP" and "top" as two entries, and indexOf returns the first. copperLayerOf
// gives "BOTTOM", stored at position 1, as 2 and gives an unknown name 0.
TEST(NameList, FirstEntryOfANameIsTheOneFound) {
    NameList l;
    l.add("TOP");
    l.add("top");
    EXPECT_EQ(l.size(), 2);
    EXPECT_EQ(l.indexOf("Top"), 0);
    Board b;
    b.LayerNameList.add("TOP");
    b.LayerNameList.add("BOTTOM");
    EXPECT_EQ(b.copperLayerOf("bottom"), 2);
    EXPECT_EQ(b.copperLayerOf("MASK"), 0);
}

// findBatch must call back once per key, in ascending key order, with the value find returns for
// that key. Keys mix case, include absent and erased names, come in runs, and now and then are
// empty. Batch sizes run from 0 up to all keys.
TEST(FoldMap, BatchLookUpAnswersAsFindKeyByKey) {
    // Big enough that slots and entries are asked for ahead, with dead entries and names that
    // differ only in case.
    detail::FoldMap map;
    for (int i = 0; i < 5000; ++i)
        map.emplace("Net" + std::to_string(i), i);
    // Erasing with the "NET" spelling removes the "Net" entries, so erase folds case as well.
    for (int i = 0; i < 5000; i += 7)
        map.erase("NET" + std::to_string(i));
    std::mt19937 rng(3);
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        // Values of n from 5000 to 5999 were never added to the map.
        const int n = static_cast<int>(rng() % 6000); // some beyond the map
        std::string key = (rng() % 3 == 0 ? "nET" : "Net") + std::to_string(n);
        // Together with the push after the loop, each key appears one to four times in a row.
        for (unsigned run = rng() % 4; run > 0; --run) // runs of one name, as tables list rows
            keys.push_back(key);
        keys.push_back(std::move(key));
        if (rng() % 50 == 0)
            keys.emplace_back();
    }
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{17},
                                std::size_t{40}, keys.size()}) {
        // Filled with -2, which is not a stored value (those run from 0 to 4999), so a slot the
        // callback never writes does not pass by chance.
        std::vector<Index> batch(n, -2);
        std::vector<std::size_t> order;
        map.findBatch(
            n, [&](std::size_t i) { return std::string_view(keys[i]); },
            [&](std::size_t i, Index value) {
                order.push_back(i);
                batch[i] = value;
            });
        std::vector<std::size_t> ascending(n);
        std::iota(ascending.begin(), ascending.end(), std::size_t{0});
        EXPECT_EQ(order, ascending) << n;
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(batch[i], map.find(keys[i])) << n << " keys, key " << i << " " << keys[i];
    }
}

} // namespace
