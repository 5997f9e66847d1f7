/*
 * Checks the colour valueColor gives a part's value text, whatever its letter case, and the
 * fallback it returns otherwise.
 */
#include "core/render/valuetext.h"

#include <gtest/gtest.h>

using namespace parvix;

namespace {

TEST(ComponentText, ValueColours) {
    EXPECT_EQ(valueColor("CAP", 7), 0xFF0000u);
    EXPECT_EQ(valueColor("cap", 7), 0xFF0000u);
    EXPECT_EQ(valueColor("IND", 7), 0x006000u);
    EXPECT_EQ(valueColor("ic", 7), 0x006000u);
    EXPECT_EQ(valueColor("l1", 7), 0x006000u);
    EXPECT_EQ(valueColor("RES", 7), 0x000080u);
    // Texts matched by none of the cases, the empty one included, give back the second argument
    // unchanged.
    EXPECT_EQ(valueColor("DIODE", 7), 7u);
    EXPECT_EQ(valueColor("", 7), 7u);
}

} // namespace
