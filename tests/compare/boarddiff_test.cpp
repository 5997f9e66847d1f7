// The difference of two revisions of a layout: generated layouts and the real sample, each
// against a copy whose tables the test edits.

#include "core/compare/boarddiff.h"
#include "core/compare/diffreport.h"
#include "core/load/loadsequence.h"
#include "support/tableedit.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace parvix;
using test::TableText;

namespace {

/// A layout's tables by file name, edited in memory and written into a folder of its own.
struct Tables {
    // Table file name to raw bytes. A std::map makes write go through the files in name order.
    std::map<std::string, std::string> files;
    // Name of the file within the folder that load opens.
    std::string neutral;

    // One entry per generated file. neutralName names the file the loader should be given.
    static Tables generated(const gen::Options& o) {
        Tables t;
        for (const gen::File& f : gen::generate(o))
            t.files[f.name] = f.bytes;
        t.neutral = gen::neutralName(o);
        return t;
    }
    // Reads every regular file in the folder. The caller names which one load should open.
    static Tables fromFolder(const QString& folder, const std::string& neutral) {
        Tables t;
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            t.files[name.toStdString()] = test::readFile(folder + "/" + name);
        t.neutral = neutral;
        return t;
    }
    /// Edits one table through TableText.
    void edit(const std::string& name, const std::function<void(TableText&)>& change) {
        // files.at throws on an unknown name, so a misspelt table fails at once instead of adding
        // an empty one.
        TableText t(files.at(name));
        change(t);
        files[name] = t.bytes();
    }
    // Creates the folder and its parents, writes every table, and returns the path to pass to
    // load.
    QString write(const QString& folder) const {
        QDir().mkpath(folder);
        for (const auto& [name, bytes] : files)
            test::writeFile(folder + "/" + QString::fromStdString(name), bytes);
        return folder + "/" + QString::fromStdString(neutral);
    }
};

// ScriptedInteraction answers any prompt the loader raises. A failed load is a test failure, but
// the board is still returned and may be empty.
std::unique_ptr<Board> load(const QString& path) {
    auto board = std::make_unique<Board>();
    test::ScriptedInteraction ui;
    LoadContext context;
    const LoadResult r = GlobFileOpen(*board, path, ui, context);
    EXPECT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    return board;
}

// Fixed three decimals, e.g. 1234.5 becomes "1234.500".
std::string fmt(double v) {
    return QString::number(v, 'f', 3).toStdString();
}

/// Adds `by` to a number field.
void shift(std::string& field, double by) {
    // std::stod throws on a non-numeric field. For example, "100" shifted by 300 is rewritten as
    // "400.000".
    field = fmt(std::stod(field) + by);
}

using PartKey = std::pair<std::string, std::uint32_t>;
// Each part difference is reduced to a name and its change value. The name comes from the newer
// board when the part exists there, otherwise from the older one, so the renamed part appears as
// "U900".
std::set<PartKey> partsOf(const Board& ob, const Board& nb, const BoardDiff& d) {
    std::set<PartKey> out;
    for (const PartDiff& p : d.Parts)
        out.insert({p.New != kNone ? nb.CompList.name(p.New) : ob.CompList.name(p.Old), p.Changes});
    return out;
}

using PinKey = std::tuple<std::string, PinChangeKind, std::string, std::string>;
// The pin name comes from whichever side exists, with the old and new net names and "" for the
// absent side. An added pin becomes, for example, ("U3-99", Added, "", "BRAND_NEW").
std::set<PinKey> pinsOf(const Board& ob, const Board& nb, const BoardDiff& d) {
    std::set<PinKey> out;
    for (const PinDiff& p : d.Pins) {
        const TPinPoint* a =
            p.Old != kNone ? &ob.PinStore[static_cast<std::size_t>(p.Old)] : nullptr;
        const TPinPoint* c =
            p.New != kNone ? &nb.PinStore[static_cast<std::size_t>(p.New)] : nullptr;
        out.insert({c ? c->PinName : a->PinName, p.Kind,
                    a ? ob.NetList[static_cast<std::size_t>(a->Net)].Name : "",
                    c ? nb.NetList[static_cast<std::size_t>(c->Net)].Name : ""});
    }
    return out;
}

using NetKey = std::tuple<NetChangeKind, std::string, std::string>;
// The kind plus the old and new net names, with "" where a side has no net.
std::set<NetKey> netsOf(const Board& ob, const Board& nb, const BoardDiff& d) {
    std::set<NetKey> out;
    for (const NetDiff& n : d.Nets)
        out.insert({n.Kind, n.Old != kNone ? ob.NetList[static_cast<std::size_t>(n.Old)].Name : "",
                    n.New != kNone ? nb.NetList[static_cast<std::size_t>(n.New)].Name : ""});
    return out;
}

// A fixed seed makes each generate call with these options yield the same tables. The tolerance
// check below relies on this when it generates the board a second time.
gen::Options smallBoard() {
    gen::Options o;
    o.seed = 11;
    o.layers = 4;
    o.parts = 30;
    o.pins = 70;
    o.vias = 12;
    o.lines = 200;
    o.bom = false;
    return o;
}

class BoardDiffTest : public ::testing::Test {
protected:
    // Each test's layout folders sit under one temporary directory that is removed with the
    // fixture.
    QString folder(const char* name) const { return dir.path() + "/" + name; }
    QTemporaryDir dir;
};

TEST_F(BoardDiffTest, ALayoutAgainstItselfHasNoDifference) {
    // Runs once on a generated layout and once on the real sample.
    for (const bool sample : {false, true}) {
        SCOPED_TRACE(sample ? "sample" : "generated");
        const QString path = sample ? test::dataPath("samples/real-4layer/board_rte.txt")
                                    : Tables::generated(smallBoard()).write(folder("same"));
        // Loading twice gives two separate boards with equal content.
        const auto a = load(path), b = load(path);
        const BoardDiff d = compareBoards(*a, *b);
        EXPECT_TRUE(d.empty());
        // Even with no difference, the default tolerance must be positive.
        EXPECT_GT(d.Tolerance, 0.0f);
        EXPECT_TRUE(diffRows(*a, *b, d).empty());
        EXPECT_TRUE(compareBoards(*a, *a).empty());
    }
}

// Every kind of change at once, each on its own part, pin, net, track or via: the difference
// lists exactly those.
TEST_F(BoardDiffTest, KnownEditsAreListedExactly) {
    const gen::Options o = smallBoard();
    Tables t = Tables::generated(o);
    const QString olderPath = t.write(folder("older"));
    const std::string rte = "board_rte.txt", sym = "board_sym.txt";

    // The parts in file order with what the edits need to know of them.
    struct PartInfo {
        std::string refdes;
        int pins = 0;
        bool bottom = false;
        std::string value;
        bool supply = false; ///< has a pin on GND or VCC
    };
    std::vector<PartInfo> parts;
    std::map<std::string, int> pinsOnNet;
    // Builds the parts from PIN rows in file order, starting a new entry whenever REFDES differs
    // from the previous row. This assumes a part's pins are contiguous. Pins are also counted per
    // net.
    TableText(t.files.at(rte)).forEachRow([&](TableText::Row r) {
        if (r["CLASS"] != "PIN")
            return;
        ++pinsOnNet[r["NET_NAME"]];
        if (parts.empty() || parts.back().refdes != r["REFDES"])
            parts.push_back({r["REFDES"], 0, r["SYM_MIRROR"] == "YES", {}});
        ++parts.back().pins;
        parts.back().supply |= r["NET_NAME"] == "GND" || r["NET_NAME"] == "VCC";
    });
    // Takes each part's value from the non-empty COMP_VALUE of the symbol table.
    TableText(t.files.at(sym)).forEachRow([&](TableText::Row r) {
        for (PartInfo& p : parts)
            if (p.refdes == r["REFDES"] && !r["COMP_VALUE"].empty())
                p.value = r["COMP_VALUE"];
    });
    // take walks forward from next and returns the earliest part that fits. Each edit therefore
    // gets a different part, and parts.at throws if none is left.
    std::size_t next = 0;
    const auto take = [&](const std::function<bool(const PartInfo&)>& fits) {
        while (!fits(parts.at(next)))
            ++next;
        return parts.at(next++).refdes;
    };
    const std::string moved = take([](const PartInfo& p) { return p.pins >= 2; });
    const std::string rotated = take([](const PartInfo&) { return true; });
    const std::string flipped = take([](const PartInfo& p) { return !p.bottom; });
    const std::string renamed = take([](const PartInfo& p) { return p.pins >= 2; });
    const std::string revalued = take([](const PartInfo& p) { return !p.value.empty(); });
    const std::string rewiredPart = take([](const PartInfo& p) { return p.supply; });
    std::string renamedNet;
    // The first net in name order, other than the supplies, that has at least two pins.
    for (const auto& [net, count] : pinsOnNet)
        if (net != "GND" && net != "VCC" && count >= 2 && renamedNet.empty())
            renamedNet = net;
    ASSERT_FALSE(renamedNet.empty());

    // Builds a row predicate for one reference designator.
    const auto ofPart = [](const std::string& refdes) {
        return [refdes](TableText::Row r) { return r["REFDES"] == refdes; };
    };
    std::string rewiredPin, rewiredFrom, rewiredTo;
    // 1234.5 and 876.25 are exact in float and at three decimals, so the via's X can be compared
    // exactly after loading.
    PointF newVia{1234.5f, 876.25f};
    std::string viaNet;
    t.edit(rte, [&](TableText& table) {
        table.forEachRow([&](TableText::Row r) {
            // The moved part's SYM_X and PIN_X both shift by 300, so its pins travel with it. The
            // net rename runs on every row after the part edits.
            if (r["REFDES"] == moved) {
                shift(r["SYM_X"], 300);
                shift(r["PIN_X"], 300);
            } else if (r["REFDES"] == rotated) {
                shift(r["SYM_ROTATE"], 90);
            } else if (r["REFDES"] == flipped) {
                r["SYM_MIRROR"] = "YES";
            } else if (r["REFDES"] == renamed) {
                r["REFDES"] = "U900";
            }
            if (r["NET_NAME"] == renamedNet)
                r["NET_NAME"] = "RENAMED_NET";
        });
        // One pin of a part no other edit touches goes from one supply net to the other.
        TableText::Row pin = table.find([&](TableText::Row r) {
            return ofPart(rewiredPart)(r) && (r["NET_NAME"] == "GND" || r["NET_NAME"] == "VCC");
        });
        // Built in the same REFDES-PIN_NUMBER form that the expected pin set compares with
        // PinName.
        rewiredPin = rewiredPart + "-" + pin["PIN_NUMBER"];
        rewiredFrom = pin["NET_NAME"];
        rewiredTo = rewiredFrom == "GND" ? "VCC" : "GND";
        pin["NET_NAME"] = rewiredTo;
        // The new via copies the first VIA CLASS row, keeping its net, and gets new coordinates.
        TableText::Row via =
            table.append(table.find([](TableText::Row r) { return r["CLASS"] == "VIA CLASS"; }));
        via["VIA_X"] = fmt(newVia.x);
        via["VIA_Y"] = fmt(newVia.y);
        viaNet = via["NET_NAME"];
    });
    std::string trackNet, trackLayer;
    // Repeats the wiring-table edits so both tables agree. The flipped part also moves to
    // ASSEMBLY_BOTTOM, and the revalued part gets both COMP_VALUE and VALUE.
    t.edit(sym, [&](TableText& table) {
        table.forEachRow([&](TableText::Row r) {
            if (r["REFDES"] == moved)
                shift(r["SYM_X"], 300);
            else if (r["REFDES"] == rotated)
                shift(r["SYM_ROTATE"], 90);
            else if (r["REFDES"] == flipped) {
                r["SYM_MIRROR"] = "YES";
                r["SUBCLASS"] = "ASSEMBLY_BOTTOM";
            } else if (r["REFDES"] == renamed)
                r["REFDES"] = "U900";
            else if (r["REFDES"] == revalued)
                r["COMP_VALUE"] = r["VALUE"] = "999nF";
            if (r["NET_NAME"] == renamedNet)
                r["NET_NAME"] = "RENAMED_NET";
        });
        // A straight track of another net ends 25 units further on.
        TableText::Row track = table.find([&](TableText::Row r) {
            // The track avoids the renamed net and the via's net, so its copper change stays in
            // its own row.
            return r["CLASS"] == "ETCH" && r["GRAPHIC_DATA_NAME"] == "LINE" &&
                   r["NET_NAME"] != "RENAMED_NET" && r["NET_NAME"] != viaNet;
        });
        // Equal GRAPHIC_DATA_2 and _4 mean a horizontal line, whose _3 end moves. Otherwise _4
        // moves. For example, (0,10)-(100,10) becomes (0,10)-(125,10).
        const bool horizontal = track["GRAPHIC_DATA_2"] == track["GRAPHIC_DATA_4"];
        shift(track[horizontal ? "GRAPHIC_DATA_3" : "GRAPHIC_DATA_4"], 25);
        trackNet = track["NET_NAME"];
        trackLayer = track["SUBCLASS"];
    });
    // The older board is read from the tables written before any edit.
    const auto ob = load(olderPath);
    const auto nb = load(t.write(folder("newer")));
    const BoardDiff d = compareBoards(*ob, *nb);

    // Exactly one entry per edited part, each with a single change. The rewired part and the
    // renamed net add no part entries.
    EXPECT_EQ(partsOf(*ob, *nb, d), (std::set<PartKey>{{moved, PartChange::Moved},
                                                       {rotated, PartChange::Rotated},
                                                       {flipped, PartChange::SideChanged},
                                                       {"U900", PartChange::Renamed},
                                                       {revalued, PartChange::ValueChanged}}));
    EXPECT_EQ(pinsOf(*ob, *nb, d),
              (std::set<PinKey>{{rewiredPin, PinChangeKind::NetChanged, rewiredFrom, rewiredTo}}));
    EXPECT_EQ(netsOf(*ob, *nb, d),
              (std::set<NetKey>{{NetChangeKind::Renamed, renamedNet, "RENAMED_NET"}}));

    // A changed track shows as a removed entry followed by an added one.
    ASSERT_EQ(d.Tracks.size(), 2u);
    EXPECT_FALSE(d.Tracks[0].Added); // the old route, then the new
    EXPECT_TRUE(d.Tracks[1].Added);
    EXPECT_EQ(nb->NetList[static_cast<std::size_t>(d.Tracks[1].Net)].Name, trackNet);
    ASSERT_EQ(d.Vias.size(), 1u);
    EXPECT_TRUE(d.Vias[0].Added);
    EXPECT_EQ(nb->ViaStore[static_cast<std::size_t>(d.Vias[0].Item)].X, newVia.x);
    EXPECT_FALSE(d.OutlineChanged);

    // Copper: the rerouted net is 25 longer on its layer; the via's net has one via more on each
    // layer its through stack reaches.
    std::set<std::pair<std::string, std::string>> copper, expected{{trackNet, trackLayer}};
    // The via's net is expected on every layer of the older board.
    for (const std::string& layer : ob->LayerNameList)
        expected.insert({viaNet, layer});
    for (const CopperDiff& c : d.Copper) {
        copper.insert({c.Net, c.Layer});
        if (c.Net == trackNet && c.Layer == trackLayer) {
            EXPECT_NEAR(c.NewLength - c.OldLength, 25.0, 1e-3);
        }
        // Every other net and layer must keep its via count.
        EXPECT_EQ(c.NewVias - c.OldVias, c.Net == viaNet ? 1 : 0) << c.Net << " " << c.Layer;
    }
    EXPECT_EQ(copper, expected);
}

// Pins that come and go, a net that is new, a board outline that grows; and the tolerance.
TEST_F(BoardDiffTest, PinsNetsOutlineAndTolerance) {
    Tables t = Tables::generated(smallBoard());
    const QString olderPath = t.write(folder("older"));
    std::string grown, shrunk, lostPin;
    t.edit("board_rte.txt", [&](TableText& table) {
        // The first pin's part gets a copy of that pin, numbered 99, on a net no other row uses.
        TableText::Row first = table.find([](TableText::Row r) { return r["CLASS"] == "PIN"; });
        grown = first["REFDES"];
        TableText::Row extra = table.append(first);
        extra["PIN_NUMBER"] = extra["PIN_NAME"] = "99";
        extra["NET_NAME"] = "BRAND_NEW";
        // A supply pin of another part goes away (its net keeps the others).
        TableText::Row gone = table.find([&](TableText::Row r) {
            return r["CLASS"] == "PIN" && r["REFDES"] != grown && r["NET_NAME"] == "GND";
        });
        shrunk = gone["REFDES"];
        lostPin = shrunk + "-" + gone["PIN_NUMBER"];
        const std::string gonePin = gone["PIN_NUMBER"];
        // Exactly one row must be removed, so the pin number is unique within its part.
        EXPECT_EQ(table.removeRows([&](TableText::Row r) {
            return r["REFDES"] == shrunk && r["PIN_NUMBER"] == gonePin;
        }),
                  1u);
    });
    t.edit("board_sym.txt", [](TableText& table) {
        // Moves the first OUTLINE row's GRAPHIC_DATA_1 by -40.
        TableText::Row edge =
            table.find([](TableText::Row r) { return r["SUBCLASS"] == "OUTLINE"; });
        shift(edge["GRAPHIC_DATA_1"], -40);
    });
    const auto ob = load(olderPath);
    const auto nb = load(t.write(folder("newer")));
    const BoardDiff d = compareBoards(*ob, *nb);
    // Gaining or losing a pin does not count as a part change.
    EXPECT_TRUE(d.Parts.empty());
    EXPECT_EQ(pinsOf(*ob, *nb, d),
              (std::set<PinKey>{{grown + "-99", PinChangeKind::Added, "", "BRAND_NEW"},
                                {lostPin, PinChangeKind::Removed, "GND", ""}}));
    EXPECT_EQ(netsOf(*ob, *nb, d), (std::set<NetKey>{{NetChangeKind::Added, "", "BRAND_NEW"}}));
    EXPECT_TRUE(d.OutlineChanged);
    EXPECT_TRUE(d.Tracks.empty());
    // Neither the new pin nor the removed one changes any copper total.
    EXPECT_TRUE(d.Copper.empty());

    // A part moved by 2 units: within a tolerance of 5 the same place, beyond one of 1 moved.
    Tables m = Tables::generated(smallBoard());
    // Fresh tables from the same options, so this board differs from the older one only by the
    // move made below.
    const std::string part = TableText(m.files["board_rte.txt"]).find([](TableText::Row r) {
        return r["CLASS"] == "PIN";
    })["REFDES"];
    for (const char* table : {"board_rte.txt", "board_sym.txt"})
        m.edit(table, [&](TableText& tt) {
            tt.forEachRow([&](TableText::Row r) {
                if (r["REFDES"] == part) {
                    shift(r["SYM_X"], 2);
                    // Only tables that have a PIN_X column get the pin shift.
                    if (tt.hasColumn("PIN_X"))
                        shift(r["PIN_X"], 2);
                }
            });
        });
    const auto mb = load(m.write(folder("moved")));
    DiffOptions wide, narrow;
    wide.Tolerance = 5;
    narrow.Tolerance = 1;
    // A 2-unit move is within 5, so there is no difference; it exceeds 1, so the part counts as
    // moved.
    EXPECT_TRUE(compareBoards(*ob, *mb, wide).empty());
    EXPECT_EQ(partsOf(*ob, *mb, compareBoards(*ob, *mb, narrow)),
              (std::set<PartKey>{{part, PartChange::Moved}}));
}

// The real four-layer sample against a copy with two edits: a part moved, a pin re-wired.
TEST_F(BoardDiffTest, RealSampleWithTwoEdits) {
    Tables t = Tables::fromFolder(test::dataPath("samples/real-4layer"), "board_rte.txt");
    std::string part, pinName, from, to;
    t.edit("board_rte.txt", [&](TableText& table) {
        // Counts only PIN rows that carry both a pin number and a net.
        std::map<std::string, int> pinsOnNet;
        table.forEachRow([&](TableText::Row r) {
            if (r["CLASS"] == "PIN" && !r["PIN_NUMBER"].empty() && !r["NET_NAME"].empty())
                ++pinsOnNet[r["NET_NAME"]];
        });
        // The two biggest nets: a pin of the first goes over to the second.
        std::vector<std::pair<int, std::string>> bySize;
        for (const auto& [net, n] : pinsOnNet)
            bySize.push_back({-n, net});
        std::sort(bySize.begin(), bySize.end());
        from = bySize.at(0).second;
        to = bySize.at(1).second;
        TableText::Row pin = table.find([&](TableText::Row r) {
            return r["CLASS"] == "PIN" && r["NET_NAME"] == from && !r["REFDES"].empty();
        });
        pinName = pin["REFDES"] + "-" + pin["PIN_NUMBER"];
        pin["NET_NAME"] = to;
        // A part drawn in the wiring table (a part only the pins name is no part of the board).
        const std::string rewired = pin["REFDES"];
        // The part is taken from the symbol table's PACKAGE GEOMETRY rows and is not the rewired
        // one, so it shows only Moved.
        part = TableText(t.files.at("board_sym.txt")).find([&](TableText::Row r) {
            return r["CLASS"] == "PACKAGE GEOMETRY" && !r["REFDES"].empty() &&
                   r["REFDES"] != rewired;
        })["REFDES"];
        table.forEachRow([&](TableText::Row r) {
            if (r["REFDES"] == part) {
                // Y moves by -50 on SYM_Y and PIN_Y here, and on SYM_Y in the symbol table below.
                shift(r["SYM_Y"], -50);
                shift(r["PIN_Y"], -50);
            }
        });
    });
    t.edit("board_sym.txt", [&](TableText& table) {
        table.forEachRow([&](TableText::Row r) {
            if (r["REFDES"] == part)
                shift(r["SYM_Y"], -50);
        });
    });
    // The older board is the unedited sample, read from its own folder.
    const auto ob = load(test::dataPath("samples/real-4layer/board_rte.txt"));
    const auto nb = load(t.write(folder("edited")));
    const BoardDiff d = compareBoards(*ob, *nb);
    EXPECT_EQ(partsOf(*ob, *nb, d), (std::set<PartKey>{{part, PartChange::Moved}}));
    EXPECT_EQ(pinsOf(*ob, *nb, d),
              (std::set<PinKey>{{pinName, PinChangeKind::NetChanged, from, to}}));
    // Moving a pin between two existing nets adds no net entry, and no track or via changes.
    EXPECT_TRUE(d.Nets.empty());
    EXPECT_TRUE(d.Tracks.empty());
    EXPECT_TRUE(d.Vias.empty());
    EXPECT_FALSE(d.OutlineChanged);
}

} // namespace
