/*
 * Checks how an Animator chooses its state and moves its time, using the small controller from
 * ThreeStates() and frames of known length. A state entered by Play is shown at its given time in
 * the next step, while a transition enters its target within the step; later steps advance the
 * time by speed times frame time. Normalized time counts cycles of the state's length, so the
 * expected values follow from the lengths in ThreeStates(). Tests of longer playback set the bools
 * so that no transition interrupts them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/base/Log.h"
#include "support/WorldTest.h"

namespace {
using engine::Animator;
using engine::AnimatorController;
using engine::LogLevel;

// Three states: "Idle" loops in 2 s, "Run" in 0.5 s, "Fall" plays once in 1 s.
std::shared_ptr<AnimatorController> ThreeStates() {
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Moving");
    c->AddBool("Grounded", true);
    c->AddState("Idle", 2.0f);
    c->AddState("Run", 0.5f);
    c->AddState("Fall", 1.0f, false);
    // The last argument is the value the bool must have for the transition to fire. Order matters:
    // with both bools false, "Run" goes to "Idle" because that transition is added before the one
    // to "Fall".
    c->AddTransition("Idle", "Run", "Moving", true);
    c->AddTransition("Run", "Idle", "Moving", false);
    c->AddTransition("Run", "Fall", "Grounded", false);
    c->AddTransition("Idle", "Fall", "Grounded", false);
    c->AddTransition("Fall", "Idle", "Grounded", true);
    return c;
}

class AnimatorWorld : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        animator = &scene().CreateGameObject("character").AddComponent<Animator>();
        animator->SetController(ThreeStates());
    }
    Animator* animator = nullptr;
};

TEST_F(AnimatorWorld, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    EXPECT_FALSE(animator->GetBool("Moving"));
    EXPECT_TRUE(animator->GetBool("Grounded"));
    animator->SetBool("Moving", true);
    // Set by hash and read by name, and the other way round: both forms reach the same parameter.
    animator->SetBool(Animator::StringToHash("Grounded"), false);
    EXPECT_TRUE(animator->GetBool(Animator::StringToHash("Moving")));
    EXPECT_FALSE(animator->GetBool("Grounded"));
    // A new controller starts over from its defaults.
    animator->SetController(ThreeStates());
    EXPECT_FALSE(animator->GetBool("Moving"));
    EXPECT_TRUE(animator->GetBool("Grounded"));
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorWorld, UnknownNamesAreReportedAndChangeNothing) {
    engine::LogCapture log;
    animator->SetBool("Dig", true);  // not a parameter of this controller
    // Reading an unknown parameter returns false and warns as well, which is why the list below
    // names 'Dig' twice.
    EXPECT_FALSE(animator->GetBool("Dig"));
    animator->SetBool("Idle", true);  // a state, not a parameter
    animator->Play("Mine4");
    animator->Play("Run", 1);  // there is one layer
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{
                  "Animator parameter 'Dig' does not exist", "Animator parameter 'Dig' does not exist",
                  "Animator parameter 'Idle' does not exist", "Animator state 'Mine4' could not be found",
                  "Animator has no layer 1"}));
    EXPECT_FALSE(animator->GetBool("Moving"));
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorWorld, WithoutAControllerNothingHappens) {
    animator->SetController(nullptr);
    engine::LogCapture log;
    animator->Play("Idle");
    animator->SetBool("Moving", true);
    Frame();
    EXPECT_EQ(animator->GetCurrentStateHash(), 0u);
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
    // One warning from Play and one from SetBool; the frame and the two getters add none.
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 2u);
}

TEST(AnimatorSetup, MistakesAreRefusedWithAnError) {
    struct Case {
        const char* what;
        bool (*add)(AnimatorController&);
    };
    const Case cases[] = {
        {"empty parameter name", [](AnimatorController& c) { return c.AddBool(""); }},
        {"parameter named like a state", [](AnimatorController& c) { return c.AddBool("Idle"); }},
        {"state named like a parameter", [](AnimatorController& c) { return c.AddState("Moving", 1.0f); }},
        {"second state of a name", [](AnimatorController& c) { return c.AddState("Run", 1.0f); }},
        {"zero length", [](AnimatorController& c) { return c.AddState("Jump", 0.0f); }},
        {"negative length", [](AnimatorController& c) { return c.AddState("Jump", -1.0f); }},
        {"length NaN",
         [](AnimatorController& c) { return c.AddState("Jump", std::numeric_limits<float>::quiet_NaN()); }},
        {"endless length",
         [](AnimatorController& c) { return c.AddState("Jump", std::numeric_limits<float>::infinity()); }},
        {"unknown target",
         [](AnimatorController& c) { return c.AddTransition("Idle", "Jump", "Moving", true); }},
        {"unknown parameter",
         [](AnimatorController& c) { return c.AddTransition("Idle", "Run", "Dig", true); }},
        {"state as parameter",
         [](AnimatorController& c) { return c.AddTransition("Idle", "Run", "Fall", true); }},
        {"to its own state",
         [](AnimatorController& c) { return c.AddTransition("Run", "Run", "Moving", true); }},
    };
    for (const Case& test : cases) {
        auto controller = ThreeStates();
        engine::LogCapture log;
        EXPECT_FALSE(test.add(*controller)) << test.what;
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u) << test.what;
        // The counts are those of ThreeStates() and must change along with it; they show that a
        // refused call leaves nothing half added.
        EXPECT_EQ(controller->parameters().size(), 2u) << test.what;
        EXPECT_EQ(controller->states().size(), 3u) << test.what;
        EXPECT_EQ(controller->transitions().size(), 5u) << test.what;
    }
}

TEST(AnimatorSetup, NamesHashAtCompileTime) {
    // Checked by the compiler, so the test body does nothing at run time. Building a std::string
    // in a constant expression needs C++20.
    static_assert(Animator::StringToHash("Dig") == engine::AnimatorStringToHash(std::string("Dig")));
    static_assert(Animator::StringToHash("Dig") != Animator::StringToHash("dig"));
    static_assert(Animator::StringToHash("") == 2166136261u);  // the FNV-1a basis
}

TEST_F(AnimatorWorld, TimeMovesByFrameTimeTimesSpeed) {
    struct Case {
        float speed;
        float dt;
        int frames;
        // Expected as speed * dt * frames / 2: for speed 3 that is 3 * 0.5 * 4 / 2 = 3.0, and for
        // speed -1 it is -1 * 0.1 * 5 / 2 = -0.25. The value is not wrapped to one cycle.
        float normalized;  // in "Idle", 2 s long
    };
    const Case cases[] = {
        {1.0f, 0.1f, 10, 0.5f},   {2.0f, 0.1f, 10, 1.0f}, {0.5f, 0.25f, 8, 0.5f},
        {0.0f, 0.1f, 50, 0.0f},   {3.0f, 0.5f, 4, 3.0f},  // passes 1.0, 2.0 and reaches 3.0 cycles
        {-1.0f, 0.1f, 5, -0.25f},                         // a looping state plays back past its start
    };
    for (const Case& c : cases) {
        animator->Play("Idle");
        animator->speed = c.speed;
        Frame(c.dt);  // the step that shows the restart
        EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
        for (int i = 0; i < c.frames; ++i) Frame(c.dt);
        EXPECT_NEAR(animator->GetNormalizedTime(), c.normalized, 1e-5f) << "speed " << c.speed;
    }
}

TEST_F(AnimatorWorld, ALoopingStateWrapsItsPhaseAtTheEndOfEachCycle) {
    // Without this the transition from "Run" to "Idle" would fire in the next step.
    animator->SetBool("Moving", true);  // stays in "Run"
    animator->Play("Run");              // 0.5 s long
    Frame(0.1f);
    std::vector<float> phases;
    for (int i = 0; i < 7; ++i) {
        Frame(0.1f);
        phases.push_back(animator->GetCyclePhase());
    }
    // Each step adds 0.1 / 0.5 = 0.2 of a cycle. The fifth must give 0, not a value just under 1
    // from accumulated rounding, which the tolerance would reject.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.0f, 0.2f, 0.4f};
    for (std::size_t i = 0; i < phases.size(); ++i) EXPECT_NEAR(phases[i], expected[i], 1e-5f) << i;
    EXPECT_NEAR(animator->GetNormalizedTime(), 1.4f, 1e-5f);
    // Played backwards, the phase wraps the other way.
    animator->speed = -1.0f;
    Frame(0.1f);
    Frame(0.1f);
    Frame(0.1f);
    // Three steps back take the time from 1.4 to 0.8, with the phase going 0.4, 0.2, 0.0, 0.8.
    EXPECT_NEAR(animator->GetCyclePhase(), 0.8f, 1e-5f);
}

TEST_F(AnimatorWorld, AStateThatDoesNotLoopHoldsItsEnd) {
    // Holds off the transition from "Fall" to "Idle", which needs Grounded to be true.
    animator->SetBool("Grounded", false);
    animator->Play("Fall");  // 1 s, once
    Frame(0.4f);
    Frame(0.4f);
    Frame(0.4f);
    EXPECT_NEAR(animator->GetCyclePhase(), 0.8f, 1e-6f);
    Frame(0.4f);
    Frame(0.4f);
    // Four advancing steps of 0.4 s make 1.6 lengths: the phase stops at 1 while the normalized
    // time runs on.
    EXPECT_EQ(animator->GetCyclePhase(), 1.0f);
    EXPECT_NEAR(animator->GetNormalizedTime(), 1.6f, 1e-5f);
    EXPECT_TRUE(animator->IsInState("Fall"));
    // Backwards it stops at its start.
    animator->speed = -10.0f;
    Frame(0.4f);
    // One step of -10 * 0.4 = -4 s would lead to -2.4, but the time stops at 0; a looping state
    // would go negative.
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
}

TEST_F(AnimatorWorld, AnEndlessSpeedLeavesTheTimeWhereItWas) {
    animator->Play("Idle", -1, 0.25f);
    Frame();
    animator->speed = std::numeric_limits<float>::infinity();
    Frame();
    // A step whose result is not finite must leave the time alone: once stored, infinity or NaN
    // would spoil each later sum.
    EXPECT_EQ(animator->GetNormalizedTime(), 0.25f);
    animator->speed = std::numeric_limits<float>::quiet_NaN();
    Frame();
    EXPECT_EQ(animator->GetNormalizedTime(), 0.25f);
}

TEST_F(AnimatorWorld, PlayRestartsAStateAndTheStepAfterShowsItThere) {
    for (int i = 0; i < 7; ++i) Frame(0.1f);
    // Six of the seven steps advance: 6 * 0.1 / 2 = 0.3.
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.3f, 1e-5f);  // the first step showed the start
    animator->Play("Idle", -1, 0.0f);
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);  // at once
    Frame(0.1f);
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);  // shown at its start in this step
    Frame(0.1f);
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.05f, 1e-6f);
    // Into another state, at a given time; a time that is not a number means the start.
    animator->Play(Animator::StringToHash("Run"), 0, 0.5f);
    EXPECT_TRUE(animator->IsInState("Run"));
    EXPECT_EQ(animator->GetNormalizedTime(), 0.5f);
    animator->Play("Idle", -1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
}

TEST_F(AnimatorWorld, TransitionsFollowTheBoolsOnePerStep) {
    Frame(0.1f);
    Frame(0.1f);
    animator->SetBool("Moving", true);
    EXPECT_TRUE(animator->IsInState("Idle")) << "a transition waits for the step";
    Frame(0.1f);
    EXPECT_TRUE(animator->IsInState("Run"));
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f) << "entered at its start in this step";
    Frame(0.1f);
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.2f, 1e-6f);

    // Both ways out of "Run" hold: the one added first wins, and the next step goes on from there.
    animator->SetBool("Moving", false);
    animator->SetBool("Grounded", false);
    Frame(0.1f);
    // "Fall" is two steps away: a step takes one transition, so this one stops in "Idle", and the
    // next finds Grounded still false and moves on.
    EXPECT_TRUE(animator->IsInState("Idle"));
    Frame(0.1f);
    EXPECT_TRUE(animator->IsInState("Fall"));
    Frame(0.1f);
    EXPECT_TRUE(animator->IsInState("Fall")) << "no transition leaves it while the bool stays";
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.1f, 1e-6f);
}

TEST_F(AnimatorWorld, SpeedZeroFreezesTimeButNotTransitions) {
    animator->speed = 0.0f;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
    animator->SetBool("Moving", true);
    // The bools are tested in a step even when the time does not move.
    Frame();
    EXPECT_TRUE(animator->IsInState("Run"));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
}

TEST_F(AnimatorWorld, ADisabledAnimatorDoesNotStep) {
    // Uses up the step that shows the start, so that the 0 below comes from being disabled.
    Frame(0.1f);
    animator->SetEnabled(false);
    Frame(0.5f);
    EXPECT_EQ(animator->GetNormalizedTime(), 0.0f);
    animator->SetEnabled(true);
    Frame(0.5f);
    // The 0.5 s after enabling count, 0.5 / 2 = 0.25; the disabled time is not made up for, which
    // would give 0.5.
    EXPECT_NEAR(animator->GetNormalizedTime(), 0.25f, 1e-6f);
}

// Counts the poses it is given and what the animator showed at the time.
class CountingRig : public engine::AnimatedRig {
  public:
    void ApplyPose(const Animator& animator) override {
        ++poses;
        lastTime = animator.GetNormalizedTime();
    }
    int poses = 0;
    float lastTime = -1.0f;
};

TEST_F(AnimatorWorld, RigsArePosedOnceAfterEveryStep) {
    CountingRig rig;
    animator->AttachRig(rig);
    animator->AttachRig(rig);  // once is enough
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(rig.poses, 2);
    EXPECT_NEAR(rig.lastTime, 0.05f, 1e-6f) << "posed after the time moved on";
    // The animator outlives this local rig, so it has to be detached before the test body ends.
    // One call is enough even after two attaches.
    animator->DetachRig(rig);
    Frame(0.1f);
    EXPECT_EQ(rig.poses, 2);
}

}  // namespace
