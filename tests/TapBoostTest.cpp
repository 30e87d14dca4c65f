/*
 * Checks how a pointer release speeds up the game's timings for a while. A release sets the
 * countdown in TapHandler to timeBetweenTaps, each frame takes its duration off, and the static
 * getters of SpeedsHandler pick the boosted field while the countdown is above 0. The TapBoost
 * fixture wires just these two components with known numbers; the last test builds the whole game
 * and judges its own tuning by ratios and limits. Input has to be fed before the frame that is to
 * see it.
 */
#include <gtest/gtest.h>

#include "economy/SpeedsHandler.h"
#include "economy/TapHandler.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "scene/GameScene.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {

// The six timings with values that tell them apart, normal and boosted.
struct Timing {
    const char* name;
    float (*read)();
    float SpeedsHandler::*normal;
    float SpeedsHandler::*boosted;
    float normalValue;
    float boostedValue;
};
const Timing kTimings[] = {
    {"MinerDiggingTime", &SpeedsHandler::MinerDiggingTime, &SpeedsHandler::minerDiggingTime,
     &SpeedsHandler::minerDiggingTimeBoosted, 1.0f, 0.5f},
    {"MinerMoveTime", &SpeedsHandler::MinerMoveTime, &SpeedsHandler::minerMoveTime,
     &SpeedsHandler::minerMoveTimeBoosted, 1.1f, 0.6f},
    {"MinerCollectTime", &SpeedsHandler::MinerCollectTime, &SpeedsHandler::minerCollectTime,
     &SpeedsHandler::minerCollectTimeBoosted, 1.2f, 0.7f},
    {"AnimationSpped", &SpeedsHandler::AnimationSpped, &SpeedsHandler::animationSpeed,
     &SpeedsHandler::animationSpeedBoosted, 2.0f, 2.5f},
    {"TrolleyMoveTime", &SpeedsHandler::TrolleyMoveTime, &SpeedsHandler::trolleyMoveTime,
     &SpeedsHandler::trolleyMoveTimeBoosted, 4.0f, 3.0f},
    {"TrolleyCollectTime", &SpeedsHandler::TrolleyCollectTime, &SpeedsHandler::trolleyCollectTime,
     &SpeedsHandler::trolleyCollectTimeBoosted, 0.5f, 0.3f},
};

class TapBoost : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Scene::BuildScope scope(scene());
        tap = &scene().CreateGameObject("TapHandler").AddComponent<TapHandler>();
        tap->timeBetweenTaps = 2.0f;
        speeds = &scene().CreateGameObject("SpeedsHandler").AddComponent<SpeedsHandler>();
        for (const Timing& t : kTimings) {
            speeds->*t.normal = t.normalValue;
            speeds->*t.boosted = t.boostedValue;
        }
        speeds->tapHandler = tap;
    }

    void TapFrame(float dt) {
        scene().input().FeedPointerUp({100.0f, 200.0f});
        Frame(dt);
    }

    // Every timing reads its boosted value, or every one its normal value.
    void ExpectTimings(bool boosted, const char* when) {
        // Compared exactly: the getters are expected to hand out the stored float without
        // arithmetic.
        for (const Timing& t : kTimings) {
            EXPECT_EQ(t.read(), boosted ? t.boostedValue : t.normalValue) << t.name << " " << when;
        }
        EXPECT_EQ(speeds->IsSpeedBoosted(), boosted) << when;
        // With the handler unlinked, tap may still be counting down, so its own IsBoost() says
        // nothing about the speeds.
        if (speeds->tapHandler != nullptr) {
            EXPECT_EQ(tap->IsBoost(), boosted) << when;
        }
    }

    TapHandler* tap = nullptr;
    SpeedsHandler* speeds = nullptr;
};

TEST_F(TapBoost, WithoutATapEveryTimingIsNormal) {
    ExpectTimings(false, "before any frame");
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    ExpectTimings(false, "after ten frames");
    EXPECT_NEAR(tap->time, -1.0f, 1e-5f) << "the countdown goes on below 0";
}

TEST_F(TapBoost, ATapBoostsForTimeBetweenTapsLessItsOwnFrame) {
    TapFrame(0.1f);  // frame 0
    EXPECT_NEAR(tap->time, 1.9f, 1e-6f);
    ExpectTimings(true, "after the tap's frame");
    // After frame n about 1.9 - 0.1 * n is left: 0.1 at frame 18, still above 0, and -0.1 at frame
    // 20.
    for (int frame = 1; frame <= 18; ++frame) {
        Frame(0.1f);
        EXPECT_TRUE(speeds->IsSpeedBoosted()) << "frame " << frame;
    }
    Frame(0.1f);  // frame 19: time is about 0, on either side by rounding
    Frame(0.1f);  // frame 20
    ExpectTimings(false, "after frame 20");
}

TEST_F(TapBoost, ATapRestartsTheBoostInsteadOfAddingToIt) {
    struct Case {
        float tapFrame;  // duration of the frame of the second tap
        float time;      // left after it
        bool boosted;
    };
    const Case cases[] = {
        {0.1f, 1.9f, true},
        {0.5f, 1.5f, true},
        {2.0f, 0.0f, false},   // a frame as long as the boost leaves none of it
        {2.5f, -0.5f, false},  // nor does a longer one
    };
    for (const Case& c : cases) {
        // What the case before left over does not matter, because this tap sets the countdown
        // afresh: 1.9, then 1.4 after five frames.
        TapFrame(0.1f);
        for (int i = 0; i < 5; ++i) Frame(0.1f);
        ASSERT_NEAR(tap->time, 1.4f, 1e-5f);
        // Adding would give 1.4 + 2.0 - 0.1 = 3.3 in the first case; restarting gives 1.9.
        TapFrame(c.tapFrame);
        EXPECT_NEAR(tap->time, c.time, 1e-5f) << "tap frame " << c.tapFrame;
        ExpectTimings(c.boosted, "after the second tap");
    }
}

TEST_F(TapBoost, OnlyAReleaseOfThePointerCounts) {
    // The pointer held down and moved, and keys pressed: no release, no boost.
    for (int i = 0; i < 5; ++i) {
        scene().input().FeedPointerPosition({10.0f * static_cast<float>(i), 50.0f});
        scene().input().FeedKeyDown(engine::Key::Space);
        scene().input().FeedKeyDown(engine::Key::A);
        Frame(0.1f);
        EXPECT_FALSE(tap->CheckTap());
    }
    ExpectTimings(false, "while the pointer is held");
    // The same setup does boost on a release, which shows that the checks above did not pass for
    // want of a working handler.
    TapFrame(0.1f);
    ExpectTimings(true, "after the release");
}

TEST_F(TapBoost, TheChoiceIsMadeAtEveryRead) {
    struct Case {
        float time;
        bool boosted;
    };
    const Case cases[] = {{5.0f, true}, {1e-6f, true}, {0.0f, false}, {-0.0f, false}, {-3.0f, false}};
    for (const Case& c : cases) {
        // No frame runs between this write and the reads, so a choice cached once a frame would
        // fail. The limit is strict: 1e-6 boosts, 0 of either sign does not.
        tap->time = c.time;
        ExpectTimings(c.boosted, "between frames");
    }
}

TEST_F(TapBoost, WithoutATapHandlerThereIsNoBoost) {
    TapFrame(0.1f);
    // About 1.9 is still left on tap, so the missing link alone makes the timings normal.
    speeds->tapHandler = nullptr;
    ExpectTimings(false, "without a tap handler");
}

}  // namespace

namespace {

using GameSceneTimings = WorldTest;

// The game's own values: a fresh game is lively and tapping is plainly worth it.
TEST_F(GameSceneTimings, AFreshGameDigsWithinSecondsAndATapSpeedsItUp) {
    TempDir data;
    engine::Application::SetPersistentDataPath(data.path().string());
    engine::LogCapture quiet;  // the start-up prints the balance tables
    BuildGameScene(scene());
    Frame();
    // Taken before the tap: the same getters return the boosted values afterwards.
    const float walk = SpeedsHandler::MinerMoveTime();
    const float swing = SpeedsHandler::MinerDiggingTime();
    const float strides = SpeedsHandler::AnimationSpped();
    // Counts one walk to the cell, then one swing per hit point.
    EXPECT_LE(walk + 1 * swing, 3.0f) << "a first-floor cell (1 HP) breaks within a few seconds";
    EXPECT_LE(walk + 4 * swing, 6.0f) << "a 4-HP cell too";

    scene().input().FeedPointerUp({0.0f, 0.0f});
    Frame();
    EXPECT_LE(SpeedsHandler::MinerDiggingTime(), 0.6f * swing);
    EXPECT_LE(SpeedsHandler::MinerMoveTime(), 0.7f * walk);
    EXPECT_GE(SpeedsHandler::AnimationSpped(), strides) << "the legs hurry at least as much";
    // The timings nothing reads are faster boosted too, should anything come to read them.
    const SpeedsHandler& speeds = SpeedsHandler::Instance();
    // The fields keep the normal values during a boost, so they serve as the yardstick for the
    // getters.
    EXPECT_LT(SpeedsHandler::MinerCollectTime(), speeds.minerCollectTime);
    EXPECT_LT(SpeedsHandler::TrolleyMoveTime(), speeds.trolleyMoveTime);
    EXPECT_LT(SpeedsHandler::TrolleyCollectTime(), speeds.trolleyCollectTime);
    // The boost outlasts a relaxed tapping rhythm.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(speeds.IsSpeedBoosted()) << "still boosted a second after the tap";
}

}  // namespace
