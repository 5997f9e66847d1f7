#include "gui/layerpanel.h"
#include "viewerfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

TEST_F(Viewer, LayerPanelTicksShowLayersAndComeBackActive) {
    load();
    ASSERT_GT(mMain->layerPanel().LayerCLBox->count(), 1);
    EXPECT_EQ(mMain->layerPanel().LayerCLBox->item(0)->checkState(),
              Qt::Checked); // the board outline
    for (QPushButton* b : mMain->layerPanel().findChildren<QPushButton*>())
        if (b->text() == "Select all")
            b->click();
    for (const TLayerInfo& info : mMain->board().LayerList.values())
        EXPECT_EQ(info.Shown, 1);
    EXPECT_TRUE(mMain->layerPanel().ShowDirectly->isChecked()); // restored
    mMain->layerPanel().ShowDirectly->setChecked(false);
    EXPECT_TRUE(mMain->layerPanel().AddLayButton->isEnabled());

    for (QPushButton* b : mMain->layerPanel().findChildren<QPushButton*>())
        if (b->text() == "X")
            b->click();
    EXPECT_FALSE(mMain->layerPanel().isVisible());
    EXPECT_EQ(acts().Layers1->text(), "Layers-");
    acts().Layers1->trigger();
    EXPECT_TRUE(mMain->layerPanel().isVisible());
    EXPECT_EQ(acts().Layers1->text(), "Layers+");
}

} // namespace
