// The world waits for the panel of a time away: taps while it shows are the panel's, and only its button
// lets the world step again.
#include <gtest/gtest.h>

#include <optional>

#include "engine/platform/Screen.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "scene/AwayGate.h"
#include "support/WorldTest.h"

namespace {

// Stands for the world under the panel: counts its frames and the releases it is given.
class WorldTaps : public engine::Component {
  public:
    int frames = 0;
    int taps = 0;

  protected:
    void Update() override {
        ++frames;
        if (scene().input().GetPointerUp()) ++taps;
    }
};

class AwayGateTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(720, 1280);
        world_ = &scene().CreateGameObject("World").AddComponent<WorldTaps>();
        gate_.emplace(away_panel_scene::Build(scene()));
        scene().RunPendingStarts();
        OfflineGrant grant;
        grant.awaySeconds = grant.grantedSeconds = 3600;
        grant.moneyEarned = 1200;
        gate_->Show(grant);
    }

    // One frame of a runner, with a release at `tap` if given.
    AwayGate::Outcome FrameWithTap(std::optional<engine::Vector2> tap) {
        if (tap) scene().input().FeedPointerUp(*tap);
        return gate_->Frame(scene(), 1.0f / 60.0f);
    }

    engine::Vector2 ButtonCentre() const {
        const auto rect = gate_->panel().takeButton->ScreenRect(engine::ui::Canvas::Current());
        EXPECT_TRUE(rect.has_value());
        return rect ? rect->center() : engine::Vector2{};
    }

    WorldTaps* world_ = nullptr;
    std::optional<AwayGate> gate_;
};

TEST_F(AwayGateTest, TapsOutsideTheButtonNeitherReachTheWorldNorStepIt) {
    const engine::Vector2 centre = ButtonCentre();
    const engine::Vector2 outside[] = {{10, 10}, {centre.x, centre.y + 200}, {360, 1200}};
    for (const engine::Vector2 tap : outside) {
        EXPECT_EQ(FrameWithTap(tap), AwayGate::Outcome::Waited) << tap.x << ", " << tap.y;
        EXPECT_FALSE(scene().input().GetPointerUp()) << "the release stays with the panel";
    }
    EXPECT_EQ(FrameWithTap(std::nullopt), AwayGate::Outcome::Waited);
    EXPECT_TRUE(gate_->Waiting());
    EXPECT_EQ(world_->frames, 0);
    EXPECT_EQ(world_->taps, 0);
    EXPECT_EQ(scene().time().frameCount(), 0);
}

TEST_F(AwayGateTest, TheButtonHidesThePanelAndTheWorldStepsAgain) {
    EXPECT_EQ(FrameWithTap(ButtonCentre()), AwayGate::Outcome::Taken);
    EXPECT_FALSE(gate_->Waiting());
    EXPECT_FALSE(gate_->panel().Showing());
    // The release that took the grant was the panel's too.
    EXPECT_EQ(world_->taps, 0);
    EXPECT_EQ(world_->frames, 0);

    EXPECT_EQ(FrameWithTap(engine::Vector2{360, 640}), AwayGate::Outcome::Stepped);
    EXPECT_EQ(FrameWithTap(std::nullopt), AwayGate::Outcome::Stepped);
    EXPECT_EQ(world_->frames, 2);
    EXPECT_EQ(world_->taps, 1);
    EXPECT_EQ(scene().time().frameCount(), 2);
}

TEST_F(AwayGateTest, TakingWithoutAPointerLetsTheWorldStep) {
    gate_->Take();
    EXPECT_EQ(FrameWithTap(std::nullopt), AwayGate::Outcome::Stepped);
    EXPECT_EQ(world_->frames, 1);
}

TEST(AwayGateWithoutPanel, StepsEveryFrame) {
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        AwayGate gate;
        EXPECT_FALSE(gate.Waiting());
        EXPECT_EQ(gate.Frame(scene, 1.0f / 60.0f), AwayGate::Outcome::Stepped);
        EXPECT_EQ(scene.time().frameCount(), 1);
    }
    engine::ResetClassState();
}

}  // namespace
