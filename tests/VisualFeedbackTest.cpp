// What the window adds over the game: the upgrade buttons' captions (the crew's size of the most it can be,
// whether a merge is possible and why not, what a piece pays) follow purchases; a new game's hint stays
// until the first tap and a restored game has none; the effect sprites' pool.
#include <gtest/gtest.h>

#include "economy/MoneyHandler.h"
#include "engine/effects/EffectSprites.h"
#include "engine/scene/GameObject.h"
#include "progress/UIManager.h"
#include "scene/FeedbackScene.h"
#include "scene/PanelCaptions.h"
#include "scene/VisualFeedback.h"
#include "support/MineWorld.h"
#include "support/WorldTest.h"

namespace {

class FeedbackOverTheGame : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        WithCrew();
        Build(false);
        Feedback();
    }
    void Feedback() {
        const feedback_scene::Objects built = feedback_scene::Build(scene(), objects());
        captions = built.captions;
        feedback = built.feedback;
        Frame();
    }
    void Buy(UpgradeButtonType type) {
        objects().wallet->LoadMoney(1'000'000);
        objects().panel.panel->OnUpgradeClick(type);
        for (int i = 0; i < 20; ++i) Frame(0.05f);  // past the captions' next look
    }
    PanelCaptions* captions = nullptr;
    VisualFeedback* feedback = nullptr;
};

TEST_F(FeedbackOverTheGame, TellTheCrewTheMergeAndThePayAsPurchasesChangeThem) {
    ASSERT_NE(captions, nullptr);
    EXPECT_EQ(captions->hire->text(), "1/6 hired");
    EXPECT_EQ(captions->merge->text(), "need a pair");  // one miner: nothing to merge
    EXPECT_EQ(captions->income->text(), "1$ each");
    Buy(UpgradeButtonType::ADDMINER);
    EXPECT_EQ(captions->hire->text(), "2/6 hired");
    EXPECT_EQ(captions->merge->text(), "2 alike\u21921");
    Buy(UpgradeButtonType::INCOME);
    EXPECT_NE(captions->income->text(), "1$ each");
}

TEST_F(FeedbackOverTheGame, ANewGamesHintStaysUntilTheFirstTapAndARestoredGameHasNone) {
    ASSERT_NE(feedback->hint, nullptr);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(feedback->hint->activeSelf());
    scene().input().FeedPointerUp({200, 400});
    Frame();
    EXPECT_FALSE(feedback->hint->activeSelf());
    Restart(false);
    Feedback();
    EXPECT_FALSE(feedback->hint->activeSelf());
}

TEST_F(FeedbackOverTheGame, APaymentAfterAPurchasePulsesTheBalance) {
    engine::ui::TextLabel& money = *objects().panel.moneyLabel;
    const float size = money.fontSize;
    Buy(UpgradeButtonType::INCOME);  // the balance falls from a million
    EXPECT_FLOAT_EQ(money.fontSize, size);
    objects().wallet->AddMoney(5);
    Frame();
    EXPECT_GT(money.fontSize, size);
}

using EffectSpritesTest = WorldTest;

TEST_F(EffectSpritesTest, SpritesMoveFadeExpireAndAFullPoolTakesTheOldest) {
    auto& pool = scene().CreateGameObject("Effects").AddComponent<engine::EffectSprites>();
    Frame();
    auto& falling = pool.Spawn();
    falling.velocity = {1, 0, 0};
    falling.gravity = 10;
    falling.duration = 1;
    falling.fadeFrom = 0.5f;
    auto& flying = pool.Spawn();
    flying.toTarget = true;
    flying.target = {10, 0, 0};
    flying.duration = 1;
    const float start = scene().time().time();
    const auto fallen = pool.SampleAt(falling, start + 0.5f);
    EXPECT_NEAR(fallen.position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(fallen.position.y, -1.25f, 1e-5f);
    EXPECT_FLOAT_EQ(fallen.alpha, 1);
    EXPECT_NEAR(pool.SampleAt(falling, start + 0.75f).alpha, 0.5f, 1e-5f);
    EXPECT_NEAR(pool.SampleAt(flying, start + 1).position.x, 10, 1e-5f);  // arrives
    EXPECT_EQ(pool.liveCount(), 2);
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(pool.liveCount(), 0);

    // More spawns than room: the pool stays full and the first spawned goes first.
    for (int i = 0; i < engine::EffectSprites::kMaxSprites + 1; ++i) {
        auto& s = pool.Spawn();
        s.startSize = static_cast<float>(i);
        s.duration = 100;
        Frame();
    }
    EXPECT_EQ(pool.liveCount(), engine::EffectSprites::kMaxSprites);
    for (const auto& s : pool.sprites()) EXPECT_NE(s.startSize, 0.0f);
}

}  // namespace
