/*
 * Checks lookupName, which takes one word and reports whether it names a part, a pin or a net of
 * the board, with the item's index and the board's own spelling. Each case gives the word, the
 * kind expected or none, and the spelling expected; the returned index is then read back from the
 * store of that kind to confirm it points at that spelling.
 */
#include "render/netboard.h"

#include "core/query/namelookup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace parvix;
using namespace parvix::test;

namespace {

struct LookupCase {
    const char* name;
    // An empty kind means the word must name nothing; spelled is then not checked.
    std::optional<NamedKind> kind; // none: names nothing
    const char* spelled;           // the board's own spelling
};

TEST(NameLookup, AWordNamesAPartAPinOrANetIgnoringCase) {
    Board b = netBoard();
    // A net named like a part: the part wins.
    b.addNet("J1");
    const std::vector<LookupCase> cases{
        {"U7", NamedKind::Part, "U7"},
        {"u7", NamedKind::Part, "U7"},
        {"u7-2", NamedKind::Pin, "U7-2"},
        {"Q1-1", NamedKind::Pin, "Q1-1"}, // a pin without a part is still a pin
        {"Q1", std::nullopt, ""},         // but names no part
        {"gnd", NamedKind::Net, "GND"},
        {"SIG", NamedKind::Net, "SIG"},
        {"J1", NamedKind::Part, "J1"},
        {"U7-9", std::nullopt, ""},
        {"U", std::nullopt, ""},
        {"U7*", std::nullopt, ""}, // no wildcards
        {"=U7", std::nullopt, ""}, // no "=" prefix
        {" U7", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NamedItem> found = lookupName(b, c.name);
        ASSERT_EQ(found.has_value(), c.kind.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->Kind, *c.kind);
        EXPECT_EQ(found->Name, c.spelled);
        // Reading Item back from the store of the reported kind catches a wrong index even when
        // the returned name matches.
        switch (found->Kind) {
        case NamedKind::Part:
            EXPECT_EQ(b.CompList.name(found->Item), c.spelled);
            break;
        case NamedKind::Pin:
            EXPECT_EQ(b.PinStore[static_cast<std::size_t>(found->Item)].PinName, c.spelled);
            break;
        case NamedKind::Net:
            EXPECT_EQ(b.NetList[static_cast<std::size_t>(found->Item)].Name, c.spelled);
            break;
        }
    }
}

} // namespace
