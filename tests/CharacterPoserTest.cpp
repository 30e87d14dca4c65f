#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "miners/CharacterPoser.h"
#include "miners/Miner.h"
#include "scene/MinerAnimation.h"
#include "scene/MinerScene.h"
#include "support/AllocationCounter.h"
#include "support/WorldTest.h"

namespace {
using engine::Animator;

constexpr float kHitFraction = Miner::kHitFraction;  // where in a swing the miner's hit lands

// Drives the animator as a miner does: a search frame, a walk of movementTime at speed animationSpeed /
// movementTime, then "Dig" and swings of diggingTime at speed 0.96 / diggingTime, the hit at 0.69862 of each
// and a restart at each swing's end until the cell's hit points run out; then the next search.
class MinerLikeDriver : public engine::Component {
  public:
    enum class Phase { Search, Walk, Dig };

    Animator* animator = nullptr;
    float movementTime = 1.0f;
    float diggingTime = 1.0f;
    float animationSpeed = 2.0f;
    int cellHP = 4;

    Phase phase = Phase::Search;
    float elapsed = 0.0f;
    int hits = 0;
    bool hitThisFrame = false;
    bool swingEndedThisFrame = false;

  protected:
    void Update() override {
        hitThisFrame = false;
        swingEndedThisFrame = false;
        const float dt = time().deltaTime();
        if (phase == Phase::Search) {
            phase = Phase::Walk;
        } else if (phase == Phase::Walk) {
            animator->speed = animationSpeed / movementTime;
            elapsed += dt;
            if (elapsed >= movementTime) {
                elapsed = 0.0f;
                isAttackCell_ = true;
                hp_ = cellHP;
                phase = Phase::Dig;
                animator->SetBool("Dig", true);
            }
        } else {
            Dig(dt);
        }
    }

  private:
    void Dig(float dt) {
        animator->speed = Miner::kDigClipSeconds / diggingTime;
        elapsed += dt;
        if (isAttackCell_ && elapsed >= diggingTime * kHitFraction) {
            isAttackCell_ = false;
            --hp_;
            ++hits;
            hitThisFrame = true;
        }
        if (elapsed >= diggingTime) {
            isAttackCell_ = true;
            elapsed = 0.0f;
            swingEndedThisFrame = true;
            if (hp_ > 0) {
                animator->Play("Mine4", -1, 0.0f);
            } else {
                phase = Phase::Search;
                animator->SetBool("Dig", false);
            }
        }
    }

    bool isAttackCell_ = false;
    int hp_ = 0;
};

class MinerLook : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        BuildMiner();
    }
    void Restart() {
        TearDown();
        SetUp();
    }
    void BuildMiner() {
        engine::Scene::BuildScope scope(scene());
        auto& miner = scene().CreateGameObject("miner");
        animator = &miner.AddComponent<Animator>();
        animator->SetController(MinerAnimatorController());
        parts = BuildCharacterParts(miner);
        poser = &miner.AddComponent<CharacterPoser>();
        poser->parts = parts;
        poser->strikePhase = kHitFraction;
        driver = &miner.AddComponent<MinerLikeDriver>();
        driver->animator = animator;
    }

    // The pickaxe's turn about the miner's right axis, from its forward: -90 points ahead, 0 straight down.
    float PickaxePitch() const {
        const engine::Vector3 f = parts.pickaxe->forward();
        return std::atan2(-f.z, -f.y) * engine::kRad2Deg;
    }
    float HeadHeight() const { return parts.pickaxeHead->position().y; }

    bool Digging() const { return driver->phase == MinerLikeDriver::Phase::Dig; }
    // Frames until the driver has just arrived at the cell.
    void WalkToTheCell(float dt) {
        while (!Digging()) Frame(dt);
    }

    Animator* animator = nullptr;
    CharacterParts parts;
    CharacterPoser* poser = nullptr;
    MinerLikeDriver* driver = nullptr;
};

TEST(CharacterPoses, TheSwingStrikesAtItsLowestAt0_69862) {
    auto pitch = [](float phase) {
        const CharacterPose p = CharacterPoser::SwingPose(phase, kHitFraction);
        return p.body + p.rightArm + p.pickaxe;  // the chain from hips to pickaxe
    };
    const float strike = pitch(kHitFraction);
    for (int i = 0; i <= 2000; ++i) {
        const float phase = static_cast<float>(i) / 2000.0f;
        EXPECT_LE(pitch(phase), strike) << "phase " << phase;
        if (std::fabs(phase - kHitFraction) > 0.01f) {
            EXPECT_LT(pitch(phase), strike - 0.1f) << "phase " << phase;
        }
    }
}

// The game's miner strikes where its hit lands: its poser is set to the miner's hit fraction.
using GameMinerPose = WorldTest;

TEST_F(GameMinerPose, StrikesWhereTheMinersHitLands) {
    engine::GameObject& miner = scene().Instantiate(miner_scene::MinerTemplate());
    const auto* poser = miner.GetComponent<CharacterPoser>();
    ASSERT_NE(poser, nullptr);
    EXPECT_EQ(poser->strikePhase, Miner::kHitFraction);
}

TEST(CharacterPoses, BothMotionsLoopWithoutAJump) {
    CharacterPoser poser;  // walk amplitudes only
    const CharacterPose pairs[][2] = {
        {CharacterPoser::SwingPose(0.0f, kHitFraction), CharacterPoser::SwingPose(0.99999f, kHitFraction)},
        {CharacterPoser::SwingPose(0.0f, kHitFraction), CharacterPoser::SwingPose(1.0f, kHitFraction)},
        {poser.WalkPose(0.0f), poser.WalkPose(0.99999f)},
        {poser.WalkPose(0.25f), poser.WalkPose(1.25f)},
    };
    for (const auto& [a, b] : pairs) {
        EXPECT_NEAR(a.body, b.body, 0.01f);
        EXPECT_NEAR(a.bodyLift, b.bodyLift, 0.001f);
        EXPECT_NEAR(a.head, b.head, 0.01f);
        EXPECT_NEAR(a.leftArm, b.leftArm, 0.01f);
        EXPECT_NEAR(a.rightArm, b.rightArm, 0.01f);
        EXPECT_NEAR(a.leftLeg, b.leftLeg, 0.01f);
        EXPECT_NEAR(a.rightLeg, b.rightLeg, 0.01f);
        EXPECT_NEAR(a.pickaxe, b.pickaxe, 0.01f);
    }
}

TEST(CharacterPoses, TheWalkSwingsLegsAgainstEachOtherAndArmsAgainstLegs) {
    CharacterPoser poser;
    const CharacterPose stride = poser.WalkPose(0.25f);
    EXPECT_FLOAT_EQ(stride.leftLeg, poser.legSwing);
    EXPECT_FLOAT_EQ(stride.rightLeg, -poser.legSwing);
    EXPECT_FLOAT_EQ(stride.leftArm, -poser.armSwing);
    const CharacterPose other = poser.WalkPose(0.75f);
    EXPECT_FLOAT_EQ(other.leftLeg, -poser.legSwing);
    EXPECT_FLOAT_EQ(other.leftArm, poser.armSwing);
    EXPECT_LT(other.rightArm, stride.rightArm) << "the pickaxe hand swings against its leg too";
    // The body is highest as the legs pass each other and lowest at full stride.
    EXPECT_FLOAT_EQ(poser.WalkPose(0.0f).bodyLift, poser.bodyBob);
    EXPECT_NEAR(stride.bodyLift, 0.0f, 1e-6f);
}

TEST_F(MinerLook, WithDiggingTimeOneTheStrikeIsAt0_69862SecondsAndTheRestartAt1) {
    driver->diggingTime = 1.0f;
    WalkToTheCell(0.25f);
    EXPECT_TRUE(animator->IsInState("Mine4"));
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);

    Frame(kHitFraction);  // one frame to 0.69862 s after arrival
    ASSERT_TRUE(driver->hitThisFrame);
    EXPECT_NEAR(animator->GetNormalizedTime(), kHitFraction, 1e-6f);
    const CharacterPose strike = CharacterPoser::SwingPose(kHitFraction, kHitFraction);
    EXPECT_NEAR(PickaxePitch(), strike.body + strike.rightArm + strike.pickaxe, 0.01f);
    // Lowest, in front of the miner, down at its feet: where the cell is.
    const engine::Vector3 head = parts.pickaxeHead->position();
    EXPECT_GT(head.z, 0.6f);
    EXPECT_NEAR(head.y, 0.0f, 0.05f);
    EXPECT_NEAR(head.x, parts.rightArm->position().x, 1e-4f) << "the swing stays in its plane";

    Frame(1.0f - kHitFraction);  // to 1.0 s: the swing ends and restarts
    ASSERT_TRUE(driver->swingEndedThisFrame);
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
    const CharacterPose start = CharacterPoser::SwingPose(0.0f, kHitFraction);
    EXPECT_NEAR(PickaxePitch(), start.body + start.rightArm + start.pickaxe, 0.01f);
}

TEST_F(MinerLook, UnrestartedTheSwingPassesOneAtTheEndOfItsCycle) {
    driver->SetEnabled(false);
    animator->SetBool("Dig", true);
    Frame(0.1f);  // shows the first state at its start
    Frame(0.1f);  // enters "Mine4"
    ASSERT_TRUE(animator->IsInState("Mine4"));
    animator->speed = Miner::kDigClipSeconds / 1.0f;
    Frame(0.5f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(animator->GetNormalizedTime(), 1.0f);
    EXPECT_EQ(animator->GetCyclePhase(), 0.0f);
}

// Every frame of four swings at 60 frames a second: the pose follows the swing's own clock, each hit lands
// with the pickaxe at its lowest, and each restart shows the swing's start.
TEST_F(MinerLook, EveryHitLandsWithThePickaxeAtItsLowest) {
    const float diggingTimes[] = {1.0f, 0.5f, 0.37f, 2.5f};
    for (const float diggingTime : diggingTimes) {
        Restart();  // a fresh miner for each case
        driver->diggingTime = diggingTime;
        const float dt = 1.0f / 60.0f;
        WalkToTheCell(dt);
        std::vector<float> heads;
        int hitFrame = -1;
        int swings = 0;
        while (Digging()) {
            Frame(dt);
            if (!Digging()) break;
            heads.push_back(HeadHeight());
            // Apart by float rounding, which may wrap the animator a frame before the restart.
            const float apart = std::fabs(animator->GetCyclePhase() - driver->elapsed / diggingTime);
            EXPECT_LT(std::min(apart, 1.0f - apart), 1e-4f) << "digging time " << diggingTime;
            if (driver->hitThisFrame) {
                hitFrame = static_cast<int>(heads.size()) - 1;
                EXPECT_GE(animator->GetCyclePhase(), kHitFraction - 1e-5f);
                EXPECT_NEAR(heads.back(), 0.0f, 0.05f);
            }
            if (driver->swingEndedThisFrame) {
                // The lowest frame of the swing is the hit's or the one before (when that was nearer).
                int lowest = 0;
                for (int i = 1; i < static_cast<int>(heads.size()) - 1; ++i) {
                    if (heads[static_cast<std::size_t>(i)] < heads[static_cast<std::size_t>(lowest)])
                        lowest = i;
                }
                EXPECT_TRUE(lowest == hitFrame || lowest == hitFrame - 1)
                    << "digging time " << diggingTime << ": lowest at " << lowest << ", hit at " << hitFrame;
                ++swings;
                heads.clear();
            }
        }
        EXPECT_EQ(driver->hits, 4);
        EXPECT_EQ(swings, 3) << "the fourth swing ends by breaking the cell";
        Frame(dt);
        EXPECT_TRUE(animator->IsInState("Walk")) << "back to walking once the cell broke";
    }
}

TEST_F(MinerLook, AWalkShowsAsManyStridesAtAnyPace) {
    // animationSpeed / walk length cycles per walk, whether the walk takes 1 s or a boosted 0.6 s.
    for (const float movementTime : {1.0f, 0.6f}) {
        Restart();
        driver->movementTime = movementTime;
        driver->animationSpeed = 2.0f;
        float lowestLeftLeg = 0.0f, highestLeftLeg = 0.0f, lastTime = 0.0f;
        Frame();  // the search
        for (Frame(); !Digging(); Frame()) {
            ASSERT_TRUE(animator->IsInState("Walk"));
            EXPECT_NEAR(animator->GetNormalizedTime(), 2.0f * driver->elapsed / movementTime, 1e-4f);
            const CharacterPose expected = poser->WalkPose(animator->GetCyclePhase());
            const float leftLeg = parts.leftLeg->localEulerAngles().x;
            const float signedLeg = leftLeg > 180.0f ? leftLeg - 360.0f : leftLeg;
            EXPECT_NEAR(signedLeg, expected.leftLeg, 0.05f);
            lowestLeftLeg = std::min(lowestLeftLeg, signedLeg);
            highestLeftLeg = std::max(highestLeftLeg, signedLeg);
            lastTime = animator->GetNormalizedTime();
        }
        EXPECT_GT(lastTime, 1.9f) << "two strides per walk";
        EXPECT_LT(lowestLeftLeg, -0.9f * poser->legSwing);
        EXPECT_GT(highestLeftLeg, 0.9f * poser->legSwing);
    }
}

TEST_F(MinerLook, SpeedZeroHoldsThePose) {
    driver->SetEnabled(false);
    animator->SetBool("Dig", true);
    animator->speed = 0.4f;
    for (int i = 0; i < 30; ++i) Frame();
    animator->speed = 0.0f;
    const engine::Vector3 head = parts.pickaxeHead->position();
    const engine::Quaternion leg = parts.leftLeg->localRotation();
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(parts.pickaxeHead->position(), head);
    EXPECT_EQ(parts.leftLeg->localRotation(), leg);
}

TEST_F(MinerLook, PosesAreSetAgainstTheRestValuesAndDoNotAddUp) {
    driver->SetEnabled(false);
    // A template that sets its parts apart: a leg turned out, the body higher.
    const engine::Quaternion turnedOut = engine::Quaternion::Euler(0.0f, 15.0f, 0.0f);
    parts.rightLeg->SetLocalRotation(turnedOut);
    parts.body->SetLocalPosition({0.0f, 0.6f, 0.0f});
    animator->speed = 1.0f;
    Frame(0.1f);
    const engine::Quaternion first = parts.rightLeg->localRotation();
    Frame(1.0f);  // a whole cycle later: the same phase
    EXPECT_TRUE(engine::ApproxEqual(parts.rightLeg->localRotation(), first, 0.01f));
    const CharacterPose walk = poser->WalkPose(animator->GetCyclePhase());
    EXPECT_TRUE(engine::ApproxEqual(parts.rightLeg->localRotation(),
                                    engine::Quaternion::Euler(walk.rightLeg, 0.0f, 0.0f) * turnedOut, 0.01f));
    EXPECT_NEAR(parts.body->localPosition().y, 0.6f + walk.bodyLift, 1e-6f);
}

TEST_F(MinerLook, OtherStatesStand) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddState("Cheer", 1.0f);
    animator->SetController(controller);
    driver->SetEnabled(false);
    Frame(0.3f);
    const CharacterPose stand = CharacterPoser::StandPose();
    EXPECT_NEAR(PickaxePitch(), stand.rightArm + stand.pickaxe, 0.01f);
    EXPECT_TRUE(engine::ApproxEqual(parts.leftLeg->localRotation(), engine::Quaternion::identity(), 0.01f));
}

TEST_F(MinerLook, EitherSideCanGoFirst) {
    // The animator alone goes: the poser stays and is no longer posed.
    Frame();
    driver->SetEnabled(false);  // it drives that animator
    scene().Destroy(*animator);
    Frame();
    const engine::Quaternion leg = parts.leftLeg->localRotation();
    Frame(0.2f);
    EXPECT_EQ(parts.leftLeg->localRotation(), leg);
    EXPECT_FALSE(poser->IsBeingDestroyed());

    // The poser alone goes: the animator steps on without it.
    Restart();
    Frame();
    scene().Destroy(*poser);
    driver->SetEnabled(false);
    animator->speed = 1.0f;
    Frame();
    Frame();
    EXPECT_NEAR(animator->GetNormalizedTime(), 2.0f / 60.0f, 1e-6f);

    // A poser that never woke (its object stayed inactive) is destroyed without ever having attached.
    auto& idle = scene().CreateGameObject("idle");
    idle.SetActive(false);
    auto& sleeper = idle.AddComponent<CharacterPoser>();
    sleeper.SetAnimator(animator);
    scene().Destroy(idle);
    Frame();
    Frame();
}

TEST_F(MinerLook, AWarmFrameAllocatesNothing) {
    driver->cellHP = 2;
    driver->diggingTime = 0.3f;
    driver->movementTime = 0.4f;
    for (int i = 0; i < 120; ++i) Frame();
    AllocationCounter counter;
    for (int i = 0; i < 600; ++i) Frame();  // walks, swings, restarts and breaks
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(driver->hits, 20);
}

}  // namespace
