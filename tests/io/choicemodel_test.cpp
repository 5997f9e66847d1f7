/*
 * Tests ChoiceModel, the state behind a dialog with two lists: bill-of-materials entries, headed
 * by a fixed "(Do not use BOM)" entry, and neutral entries. Clicks on the lists and on OK or
 * Cancel only record pending state. Each query of clickstatus, NStatus or BStatus reports that
 * state once and then answers -1. poll refreshes the hints for the selected entries.
 */
#include "core/io/choicemodel.h"

#include <gtest/gtest.h>

using namespace parvix;

namespace {

// With the fixed entry first, "a.BOM" sits at bill-of-materials index 1, while the two neutral
// entries are at 0 and 1.
ChoiceModel twoAndTwo() {
    ChoiceModel m;
    m.addBom({"a.BOM", "bom header..."});
    m.addNeutral({"one.rte", "first header..."});
    m.addNeutral({"two.rte", "second header..."});
    return m;
}

// The click and Cancel before reset leave pending state, so these checks show that reset drops
// both the added entries and anything not yet reported.
TEST(ChoiceModel, StartsWithOnlyTheNoBomEntryAndNothingPending) {
    ChoiceModel m = twoAndTwo();
    m.NListBoxClick(1);
    m.BNZip_CancelClick();
    m.reset();
    ASSERT_EQ(m.BListBox().size(), 1u);
    EXPECT_EQ(m.BListBox()[0].name, "(Do not use BOM)");
    EXPECT_TRUE(m.NListBox().empty());
    EXPECT_EQ(m.BStatus(), -1);
    EXPECT_EQ(m.NStatus(), -1);
    EXPECT_EQ(m.clickstatus(), -1);
    EXPECT_EQ(m.neutralSelected(), -1);
    EXPECT_EQ(m.bomSelected(), -1);
}

// Selecting a bill-of-materials entry alone is not enough; OK reports 1 only once a neutral entry
// is selected.
TEST(ChoiceModel, OkCountsOnlyWithANeutralEntrySelected) {
    ChoiceModel m = twoAndTwo();
    m.BNZip_OKClick();
    EXPECT_EQ(m.clickstatus(), -1); // the dialog keeps waiting
    m.BListBoxClick(1);
    m.BNZip_OKClick();
    EXPECT_EQ(m.clickstatus(), -1);
    m.NListBoxClick(0);
    m.BNZip_OKClick();
    EXPECT_EQ(m.clickstatus(), 1);
    EXPECT_EQ(m.clickstatus(), -1); // flags were reset
}

// Cancel alone reports 0. When Cancel and OK both arrive before one poll, OK wins.
TEST(ChoiceModel, OkAndCancelInOnePassCountAsOk) {
    ChoiceModel m = twoAndTwo();
    m.BNZip_CancelClick();
    EXPECT_EQ(m.clickstatus(), 0);
    m.NListBoxClick(1);
    m.BNZip_CancelClick();
    m.BNZip_OKClick();
    EXPECT_EQ(m.clickstatus(), 1);
}

// Several clicks before a poll report only the last index, here 1 for both lists.
TEST(ChoiceModel, ClicksBetweenTwoPollsAreReportedOnce) {
    ChoiceModel m = twoAndTwo();
    m.NListBoxClick(0);
    m.NListBoxClick(1);
    m.BListBoxClick(1);
    m.BListBoxClick(1);
    EXPECT_EQ(m.NStatus(), 1);
    EXPECT_EQ(m.NStatus(), -1);
    EXPECT_EQ(m.BStatus(), 1);
    EXPECT_EQ(m.BStatus(), -1);
    m.NListBoxClick(7); // below the entries: the selection stays
    EXPECT_EQ(m.neutralSelected(), 1);
}

// Before any click the neutral hint already shows entry 0. The bill-of-materials hint stays empty
// because index 0 there is the no-BOM entry.
TEST(ChoiceModel, HintsShowNameAndHeader) {
    ChoiceModel m = twoAndTwo();
    EXPECT_EQ(m.poll(), -1);
    EXPECT_EQ(m.neutralHint(), "one.rte:\rfirst header...");
    EXPECT_EQ(m.bomHint(), "");
    m.NListBoxClick(1);
    m.BListBoxClick(1);
    m.poll();
    EXPECT_EQ(m.neutralHint(), "two.rte:\rsecond header...");
    EXPECT_EQ(m.bomHint(), "a.BOM:\rbom header...");
    m.poll(); // no click: the bill-of-materials hint stays
    EXPECT_EQ(m.bomHint(), "a.BOM:\rbom header...");
    m.BListBoxClick(0);
    m.poll();
    EXPECT_EQ(m.bomHint(), "");
}

// Hints put a CR between name and header, so a CR inside a name is shown as backslash and r and
// cannot be mistaken for that separator.
TEST(ChoiceModel, HintsShowTheNameWithItsControlCharactersEscaped) {
    ChoiceModel m;
    m.addBom({"b\r.bom", "bom header..."});
    m.addNeutral({"a\rforged:\r.rte", "header..."});
    m.BListBoxClick(1);
    m.poll();
    EXPECT_EQ(m.neutralHint(), "a\\rforged:\\r.rte:\rheader...");
    EXPECT_EQ(m.bomHint(), "b\\r.bom:\rbom header...");
    EXPECT_EQ(m.NListBox()[0].name, "a\rforged:\r.rte"); // the entry keeps its real name
}

} // namespace
