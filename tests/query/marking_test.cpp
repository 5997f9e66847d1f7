#include "render/netboard.h"

#include "core/query/marking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST(ShowComponents, PartsOfTheRowsDesignatorsInRowOrder) {
    const Board b = netBoard();
    const Index u7 = b.CompList.find("U7");
    const Index j1 = b.CompList.find("J1");
    struct Case {
        std::vector<std::string> designators;
        std::vector<Index> parts;
    };
    const std::vector<Case> cases{
        {{"U7"}, {u7}},           // its two pins give the part once
        {{"j1", "U7"}, {j1, u7}}, // letter case ignored, rows in their order
        {{"U7", "J1", "u7"}, {u7, j1, u7}},
        {{"Q1"}, {}},   // a designator whose pins have no part
        {{"X9"}, {}},   // a row of the bill only: no pins
        {{"U7-1"}, {}}, // a pin name is no designator
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designators.empty() ? std::string("none") : c.designators.front());
        EXPECT_EQ(partsOfDesignators(b, c.designators), c.parts);
    }
}

} // namespace
