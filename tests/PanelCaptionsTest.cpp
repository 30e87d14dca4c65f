// The upgrade buttons' captions: the crew's size of the most it can be, whether a merge is possible and
// why not, and what a piece pays; they follow purchases.
#include <gtest/gtest.h>

#include "economy/MoneyHandler.h"
#include "progress/UIManager.h"
#include "scene/FeedbackScene.h"
#include "scene/PanelCaptions.h"
#include "support/MineWorld.h"

namespace {

class PanelCaptionsTest : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        WithCrew();
        Build(false);
        captions = feedback_scene::Build(scene(), objects()).captions;
        Frame();
    }
    void Buy(UpgradeButtonType type) {
        objects().wallet->LoadMoney(1'000'000);
        objects().panel.panel->OnUpgradeClick(type);
        for (int i = 0; i < 20; ++i) Frame(0.05f);  // past the captions' next look
    }
    PanelCaptions* captions = nullptr;
};

TEST_F(PanelCaptionsTest, TellTheCrewTheMergeAndThePayAsPurchasesChangeThem) {
    ASSERT_NE(captions, nullptr);
    EXPECT_EQ(captions->hire->text(), "1/6 miners");
    EXPECT_EQ(captions->merge->text(), "needs 2 alike");  // one miner: nothing to merge
    EXPECT_EQ(captions->income->text(), "1$ a piece");
    Buy(UpgradeButtonType::ADDMINER);
    EXPECT_EQ(captions->hire->text(), "2/6 miners");
    EXPECT_EQ(captions->merge->text(), "2 alike \u2192 1");
    Buy(UpgradeButtonType::INCOME);
    EXPECT_NE(captions->income->text(), "1$ a piece");
}

}  // namespace
