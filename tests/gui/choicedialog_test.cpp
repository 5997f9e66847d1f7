/*
 * Checks the dialog that picks a neutral file and, optionally, a BOM from a ChoiceModel: the lists
 * it shows, when OK is accepted, Cancel, reuse of one dialog, and escaped names. choose queues the
 * simulated user on a zero-delay single-shot timer before calling dialog.choose. The user code
 * therefore runs from the event loop once the modal dialog is up, and it must end the dialog with
 * OK or Cancel, or the test never returns.
 */
#include "gui/bomneuselectform.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace parvix;

namespace {

// Two neutral candidates, so no neutral row is preselected; the single BOM appears after the "(Do
// not use BOM)" entry.
ChoiceModel twoNeutralOneBom() {
    ChoiceModel m;
    m.addBom({"board.BOM", "R1=4711 first line"});
    m.addNeutral({"a.RTE", "A!NET_NAME!"});
    m.addNeutral({"b.RTE", "A!CLASS!"});
    return m;
}

/// Runs the dialog and plays the user once it is up.
bool choose(TBomNeuSelectForm& dialog, ChoiceModel& model, const std::function<void()>& user) {
    QTimer::singleShot(0, &dialog, user);
    return dialog.choose(model);
}

TEST(ChoiceDialog, ShowsTheListsAndTakesTheClickedEntries) {
    TBomNeuSelectForm dialog;
    ChoiceModel model = twoNeutralOneBom();
    const bool ok = choose(dialog, model, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Select BOM and Neutral File");
        ASSERT_EQ(dialog.BListBox->count(), 2);
        EXPECT_EQ(dialog.BListBox->item(0)->text(), "(Do not use BOM)");
        ASSERT_EQ(dialog.NListBox->count(), 2);
        EXPECT_EQ(dialog.NListBox->currentRow(), -1); // two candidates: none preselected
        EXPECT_TRUE(dialog.BNZip_OK->isDefault());
        dialog.BNZip_OK->click(); // no neutral entry yet: keeps waiting
        EXPECT_TRUE(dialog.isVisible());
        // A current row without a selection (as the keyboard focus leaves it) is no choice.
        dialog.NListBox->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        dialog.BNZip_OK->click();
        EXPECT_TRUE(dialog.isVisible());
        // Setting the current row normally also selects it, which is what OK takes as a choice.
        dialog.NListBox->setCurrentRow(1);
        dialog.BListBox->setCurrentRow(1);
        EXPECT_EQ(dialog.NListBox->toolTip(), "b.RTE:\nA!CLASS!");
        EXPECT_EQ(dialog.BListBox->toolTip(), "board.BOM:\nR1=4711 first line");
        dialog.BNZip_OK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(model.neutralSelected(), 1);
    EXPECT_EQ(model.bomSelected(), 1);
    // The hint joins the name and the first line with "\r", while the tooltip joins them with
    // "\n".
    EXPECT_EQ(model.bomHint(), "board.BOM:\rR1=4711 first line");
}

TEST(ChoiceDialog, CancelEndsTheWait) {
    TBomNeuSelectForm dialog;
    ChoiceModel model = twoNeutralOneBom();
    EXPECT_FALSE(choose(dialog, model, [&] { dialog.BNZip_Cancel->click(); }));
    // The dialog is reused for the next load with fresh lists.
    ChoiceModel next = twoNeutralOneBom();
    EXPECT_FALSE(choose(dialog, next, [&] {
        EXPECT_EQ(dialog.NListBox->count(), 2);
        dialog.BNZip_Cancel->click();
    }));
}

// Line breaks and other special characters in names are shown as backslash escapes, yet OK still
// returns the index of the real entry.
TEST(ChoiceDialog, ListsShowNamesEscapedAndChooseTheRealEntry) {
    TBomNeuSelectForm dialog;
    ChoiceModel model;
    model.addBom({"b\nerror.bom", "B!"});
    model.addNeutral({"a\nb.rte", "A!"});
    model.addNeutral({QStringLiteral("x\u202eetr.exe"), "A!"});
    const bool ok = choose(dialog, model, [&] {
        EXPECT_EQ(dialog.BListBox->item(1)->text(), "b\\nerror.bom");
        EXPECT_EQ(dialog.NListBox->item(0)->text(), "a\\nb.rte");
        EXPECT_EQ(dialog.NListBox->item(1)->text(), "x\\u202eetr.exe");
        dialog.NListBox->setCurrentRow(1);
        dialog.BListBox->setCurrentRow(1);
        dialog.BNZip_OK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(model.neutralSelected(), 1);
    EXPECT_EQ(model.bomSelected(), 1);
}

} // namespace
