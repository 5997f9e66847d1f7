#include "support/testsupport.h"

#include "core/query/search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace parvix;
using namespace parvix::test;

namespace {

/// A small board whose names overlap on purpose:
///   parts (list order): C1 (100nF, CAP, GRM-100N), R1 (2.0k, RES, RC-2K), R10 (2.0K, res,
///                       rc-2k), U7 (no value, IC, PN-U7), U70 (IC, pn-u7), RU7A (4.7uF, CAP,
///                       GRM-100N)
///   nets:  GND (pins U7-1, R1-1, C1-1), U7 (pins U70-1, RU7A-2), "" (pin R10-1), N$3 (pin X-1
///          without a part)
Board searchBoard() {
    Board b;
    const auto part = [&](const char* designator, const char* value, const char* type,
                          const char* number) {
        TComPoint c;
        c.Value = value;
        c.PartName = type;
        c.PartNumber = number;
        b.CompList.add(designator, c);
    };
    part("C1", "100nF", "CAP", "GRM-100N");
    part("R1", "2.0k", "RES", "RC-2K");
    part("R10", "2.0K", "res", "rc-2k");
    part("U7", "", "IC", "PN-U7");
    part("U70", "", "IC", "pn-u7");
    part("RU7A", "4.7uF", "CAP", "GRM-100N");
    b.CompList.makeUnsorted(); // sorted order: C1 R1 R10 RU7A U7 U70
    const auto pin = [&](Index net, const char* name, const char* designator) {
        TPinPoint p;
        p.Net = net;
        p.PinName = name;
        p.PartIndex = designator ? b.CompList.find(designator) : kNone;
        b.addPin(p);
    };
    const Index gnd = b.addNet("GND");
    const Index u7 = b.addNet("U7");
    const Index unnamed = b.addNet("");
    const Index n3 = b.addNet("N$3");
    // Each net's list walks its pins newest first.
    pin(gnd, "C1-1", "C1");
    pin(gnd, "R1-1", "R1");
    pin(gnd, "U7-1", "U7");
    pin(u7, "RU7A-2", "RU7A");
    pin(u7, "U70-1", "U70");
    pin(unnamed, "R10-1", "R10");
    pin(n3, "X-1", nullptr);
    return b;
}

/// A hit as text: "kind:name" and its rank's initial ("W", "S", "E").
std::string shown(const SearchIndex& index, const SearchHit& h) {
    return std::string(kindName(h.Kind)) + ":" + std::string(index.name(h)) + "/" +
           "WSE"[static_cast<int>(h.Rank)];
}

std::vector<std::string> shownHits(const SearchIndex& index, const SearchAnswer& a) {
    std::vector<std::string> out;
    for (const SearchHit& h : a.Hits)
        out.push_back(shown(index, h));
    return out;
}

void expectSameAnswer(const SearchAnswer& expected, const SearchAnswer& actual) {
    EXPECT_EQ(actual.Count, expected.Count);
    EXPECT_EQ(actual.Hits, expected.Hits);
    EXPECT_EQ(actual.Suggestions, expected.Suggestions);
}

struct QueryCase {
    const char* query;
    std::vector<std::string> hits; // in rank order
    std::vector<std::string> suggestions = {};
};

const std::vector<std::string> kU7{"part:U7/W",    "net:U7/W",      "part:U70/S",
                                   "pin:U7-1/S",   "pin:U70-1/S",   "part:RU7A/E",
                                   "pin:RU7A-2/E", "value:4.7uF/E", "pn:PN-U7/E"};

TEST(Search, QueriesFindRankAndGroupTheBoardsNames) {
    const Board b = searchBoard();
    const SearchIndex index(b);
    const std::vector<QueryCase> cases{
        // Whole names first, then starts, then elsewhere; by kind within a rank, each kind in
        // the model's order (parts in list order, pins in walk order).
        // (4.7uF is shown as "4u7".)
        {"u7", kU7},
        {"U7", kU7},
        {"  u7  ", kU7},
        {"=u7", {"part:U7/W", "net:U7/W"}},
        {"part:=U7", {"part:U7/W"}},
        {"PIN:u7", {"pin:U7-1/S", "pin:U70-1/S", "pin:RU7A-2/E"}},
        {"pin:=u7-1", {"pin:U7-1/W"}},
        {"pin: = u7-1", {"pin:U7-1/W"}},
        {"net:u7", {"net:U7/W"}},
        {"net:n$", {"net:N$3/S"}},
        // Distinct texts: one entry for spellings equal ignoring case, the first part's shown.
        {"type:res", {"type:RES/W"}},
        {"pn:rc", {"pn:RC-2K/S"}},
        {"pn:100", {"pn:GRM-100N/E"}},
        // Values by their text and by their shorthand ("2.0k" is shown as "2k").
        {"value:2k", {"value:2.0k/W"}},
        {"2.0", {"value:2.0k/S"}},
        {"4u7", {"value:4.7uF/W"}},
        {"u",
         {"part:U7/S", "part:U70/S", "pin:U7-1/S", "pin:U70-1/S", "net:U7/S", "part:RU7A/E",
          "pin:RU7A-2/E", "value:4.7uF/E", "pn:PN-U7/E"}},
        {"100n", {"value:100nF/W", "pn:GRM-100N/E"}}, // the shorthand is the whole name
        // Wildcards: "*" any run, "?" one character; still anywhere unless "=".
        {"u7*1", {"pin:U7-1/W", "pin:U70-1/W"}},
        {"=u?", {"part:U7/W", "net:U7/W"}},
        {"r?",
         {"part:R1/W", "part:R10/S", "part:RU7A/S", "pin:R1-1/S", "pin:RU7A-2/S", "pin:R10-1/S",
          "pn:RC-2K/S", "type:RES/S", "pn:GRM-100N/E"}},
        {"*-1", // a "*" in front still lets the rest end anywhere: GRM-100N starts with a match
         {"pin:U7-1/W", "pin:R1-1/W", "pin:C1-1/W", "pin:U70-1/W", "pin:R10-1/W", "pin:X-1/W",
          "pn:GRM-100N/S"}},
        {"=*-1",
         {"pin:U7-1/W", "pin:R1-1/W", "pin:C1-1/W", "pin:U70-1/W", "pin:R10-1/W", "pin:X-1/W"}},
        {"=*a", {"part:RU7A/W"}},
        {"?7-", {"pin:U7-1/S"}},
        {"=?", {}},
        // Nothing: an empty query, a prefix alone, an unknown prefix is plain text.
        {"", {}},
        {"   ", {}},
        {"net:", {}},
        {"value: =", {}},
        {"foo:u7", {}, {}},
        // No hit: the nearest names, nearest first, then in result order.
        // Equal names are suggested once; the reach grows with the query's length.
        {"u8", {}, {"U7"}},
        {"gdn", {}, {}}, // two edits away
        {"gnx", {}, {"GND"}},
        {"r1-2", {}, {"R1-1"}},
        {"x1", {}, {"C1", "R1", "X-1"}}, // ties in result order
        {"pin:x1", {}, {"X-1"}},
        {"grm-100x", {}, {"GRM-100N"}},
        {"rc-2k-1", {}, {"RC-2K"}},
        {"pin:rc-2k", {}, {}},                           // kept to its kind
        {"pin:ru7a-1", {}, {"RU7A-2", "U7-1", "U70-1"}}, // nearest first
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.query);
        const SearchAnswer a = index.search(c.query);
        EXPECT_EQ(shownHits(index, a), c.hits);
        EXPECT_EQ(a.Count, c.hits.size());
        EXPECT_EQ(a.Suggestions, c.suggestions);
        expectSameAnswer(searchBoard(b, c.query), a);
    }
}

TEST(Search, HitsNameTheirPartsAndTheLimitKeepsTheCount) {
    const Board b = searchBoard();
    const SearchIndex index(b);
    const auto part = [&](const char* designator) { return b.CompList.find(designator); };
    const auto partsOf = [&](const char* query) {
        const SearchAnswer a = index.search(query);
        EXPECT_EQ(a.Hits.size(), 1u) << query;
        const std::span<const Index> parts = index.partsOf(a.Hits.at(0));
        return std::vector<Index>(parts.begin(), parts.end());
    };
    EXPECT_EQ(partsOf("part:=u7"), std::vector<Index>{part("U7")});
    EXPECT_EQ(partsOf("pin:=u7-1"), std::vector<Index>{part("U7")});
    EXPECT_EQ(partsOf("pin:x-1"), std::vector<Index>{});
    EXPECT_EQ(partsOf("net:gnd"), std::vector<Index>{});
    EXPECT_EQ(partsOf("value:2k"), (std::vector<Index>{part("R1"), part("R10")}));
    EXPECT_EQ(partsOf("type:cap"), (std::vector<Index>{part("C1"), part("RU7A")}));
    EXPECT_EQ(partsOf("pn:grm"), (std::vector<Index>{part("C1"), part("RU7A")}));
    EXPECT_EQ(index.name(index.search("pn:=pn-u7").Hits.at(0)), "PN-U7");

    const SearchAnswer all = index.search("u");
    for (const std::size_t limit : {std::size_t{0}, std::size_t{3}}) {
        const SearchAnswer first = index.search("u", limit);
        EXPECT_EQ(first.Count, all.Count);
        EXPECT_EQ(first.Hits, std::vector<SearchHit>(all.Hits.begin(), all.Hits.begin() + limit));
        expectSameAnswer(searchBoard(b, "u", limit), first);
    }

    // What names nothing of this board.
    EXPECT_EQ(index.name({SearchKind::Pin, SearchRank::Whole, 99}), "");
    EXPECT_TRUE(index.partsOf({SearchKind::Value, SearchRank::Whole, 3}).empty());
    EXPECT_EQ(index.search("u").Count, all.Count);
    EXPECT_EQ(SearchIndex().search("u").Count, 0u);
    EXPECT_EQ(SearchIndex().size(), 0u);
}

TEST(Search, PinsComeInWalkOrderWhateverOrderTheListsHave) {
    Board b = searchBoard();
    // GND's list relinked by hand: C1-1, U7-1, R1-1 (store positions 0, 2, 1), where the board's
    // builders would have made it run down the store.
    b.NetList[static_cast<std::size_t>(b.findNet("GND"))].Pins = 0;
    b.PinStore[0].Next = 2;
    b.PinStore[2].Next = 1;
    b.PinStore[1].Next = kNone;
    const SearchIndex index(b);
    const SearchAnswer a = index.search("pin:-");
    EXPECT_EQ(shownHits(index, a),
              (std::vector<std::string>{"pin:C1-1/E", "pin:U7-1/E", "pin:R1-1/E", "pin:U70-1/E",
                                        "pin:RU7A-2/E", "pin:R10-1/E", "pin:X-1/E"}));
    expectSameAnswer(searchBoard(b, "pin:-"), a);
}

TEST(Search, TypedTextsBecomeTheBytesOfTheModelsNames) {
    const std::string micro = "=\xB5"
                              "a*";
    EXPECT_EQ(queryBytes(QString::fromUtf8("=\u00B5a*")), micro);
    EXPECT_EQ(queryBytes(QString()), std::optional<std::string>(""));
    // No name holds a character beyond Latin-1: such a text finds nothing, where the "?" a
    // plain conversion makes of it would stand for any character.
    EXPECT_EQ(queryBytes(QString::fromUtf8("U\u03A9")), std::nullopt);
}

TEST(Search, HiddenValuesLeaveValuesPartNumbersAndTypesOut) {
    Board b = searchBoard();
    b.ValuesHidden = true;
    const SearchIndex index(b);
    EXPECT_EQ(index.size(), 6u + 7u + 3u); // parts, pins, named nets
    for (const char* query : {"value:2k", "cap", "type:ic", "pn:", "4u7", "=pn-u7"}) {
        EXPECT_EQ(index.search(query).Count, 0u) << query;
        EXPECT_EQ(searchBoard(b, query).Count, 0u) << query;
    }
    EXPECT_EQ(index.search("u7").Count, 7u);
}

/// A random query made from a name of the board: a piece of it in mixed letter case, at times
/// with wildcards, a prefix, "=", or a letter that makes it miss.
std::string randomQuery(std::mt19937& rng, const std::vector<std::string>& names) {
    const auto below = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::string& name = names[below(names.size())];
    const std::size_t from = below(name.size());
    std::string q = name.substr(from, 1 + below(name.size() - from));
    for (char& c : q)
        if (below(2) == 0)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (below(4) == 0)
        q[below(q.size())] = '?';
    if (below(4) == 0)
        q.insert(below(q.size() + 1), "*");
    if (below(6) == 0)
        q.insert(below(q.size() + 1), 1, "xz9#"[below(4)]);
    if (below(4) == 0)
        q.insert(0, "=");
    if (below(4) == 0) {
        static const char* const kPrefixes[] = {"part:", "pin:", "net:", "value:", "pn:", "type:"};
        q.insert(0, kPrefixes[below(6)]);
    }
    return q;
}

TEST(Search, TheIndexAnswersAsThePlainWalkOnGeneratedBoards) {
    for (const std::uint64_t seed : {3u, 8u}) {
        Board b;
        gen::Options o;
        o.seed = seed;
        // Parts of two pins (with values) and of three.
        o.parts = seed == 3 ? 60 : 400;
        o.pins = seed == 3 ? 150 : 1000;
        o.lines = 100;
        ASSERT_EQ(loadGeneratedLayout(b, o), QString());
        for (const bool hidden : {false, true}) {
            b.ValuesHidden = hidden;
            const SearchIndex index(b);
            std::vector<std::string> names;
            for (const Index i : b.CompList.order()) {
                const TComPoint& c = b.CompList[i];
                for (const std::string* n :
                     {&b.CompList.name(i), &c.Value, &c.PartNumber, &c.PartName})
                    if (!n->empty())
                        names.push_back(*n);
            }
            for (const TNetPoint& n : b.NetList)
                names.push_back(n.Name);
            for (const TPinPoint& p : b.PinStore)
                names.push_back(p.PinName);
            names.push_back("2k2"); // a shorthand
            std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
            std::size_t found = 0;
            for (int k = 0; k < 400; ++k) {
                const std::string q = randomQuery(rng, names);
                SCOPED_TRACE(q);
                for (const std::size_t limit : {std::size_t{200}, std::size_t{5}}) {
                    const SearchAnswer a = index.search(q, limit);
                    expectSameAnswer(searchBoard(b, q, limit), a);
                    found += a.Count > 0;
                }
            }
            EXPECT_GT(found, 200u); // most queries find something, some do not
            EXPECT_LT(found, 800u);
        }
    }
}

} // namespace
