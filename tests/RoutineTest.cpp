/*
 * Steps a scene by hand, one Frame call at a time, to check when routines and delayed calls run
 * and what ends them. Small components write down the frame or clock time at which their parts
 * ran; the tests start them, step frames, then read those records and the runner's count of active
 * routines. The part of a routine before its first wait runs inside StartRoutine, later parts in a
 * frame's routine pass. Two of the parameterised tests keep their cases as lambdas in a table,
 * each with its expected outcome.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/RoutineRunner.h"
#include "support/WorldTest.h"

namespace {
using engine::EndOfFrame;
using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;

class Worker : public engine::Component {
  public:
    std::vector<long long> framesSeen;
    std::vector<double> timesSeen;
    int calls = 0;

    // Takes one resume more than its last frame number: with 3 frames, started in frame 1, it
    // notes 1 at once, 2 and 3 in the next two frames, and -1 in frame 4.
    Routine CountFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            framesSeen.push_back(time().frameCount());
            co_await NextFrame();
        }
        framesSeen.push_back(-1);  // finished
    }
    Routine WaitThenMark(double seconds) {
        co_await WaitForSeconds{seconds};
        timesSeen.push_back(time().time());
    }
};

using Routines = WorldTest;

TEST_F(Routines, FirstPartRunsAtOnceThenOnceAtTheEndOfEveryFrame) {
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    Frame();  // frame 1
    worker.StartRoutine(worker.CountFrames(3));
    EXPECT_EQ(worker.framesSeen, std::vector<long long>{1});
    // The routine is done after three of these frames; the fourth shows that it adds nothing more.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(worker.framesSeen, (std::vector<long long>{1, 2, 3, -1}));
    EXPECT_EQ(scene().routines().activeCount(), 0u);
}

TEST_F(Routines, WaitForSecondsResumesOnTheFirstFrameAtOrAfterTheTime) {
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.StartRoutine(worker.WaitThenMark(0.5f));
    // The limit of 40 keeps a wait that never ends from hanging the test. With steps of 0.1 the
    // tolerance below rules out both 0.4 and 0.6.
    for (int i = 0; i < 40 && worker.timesSeen.empty(); ++i) Frame(0.1f);
    ASSERT_EQ(worker.timesSeen.size(), 1u);
    EXPECT_NEAR(worker.timesSeen[0], 0.5, 1e-5);
}

TEST_F(Routines, RoutinesEndWithTheirComponent) {
    auto& object = scene().CreateGameObject("w");
    auto& worker = object.AddComponent<Worker>();
    worker.StartRoutine(worker.CountFrames(100));
    EXPECT_EQ(scene().routines().activeCount(), 1u);
    scene().Destroy(object);
    Frame();
    EXPECT_EQ(scene().routines().activeCount(), 0u);
}

TEST_F(Routines, DelayedCallFiresOnTheFirstFrameAtOrAfterItsTime) {
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.Invoke("Mark", 0.25f, [&worker] { worker.timesSeen.push_back(worker.time().time()); });
    EXPECT_TRUE(worker.IsInvoking("Mark"));
    // Runs to about 1.0 s, far past the due time, so a call that repeated would leave a second
    // entry.
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    ASSERT_EQ(worker.timesSeen.size(), 1u) << "fires exactly once";
    EXPECT_NEAR(worker.timesSeen[0], 0.3, 1e-5) << "0.2 is too early, 0.3 is the first frame after 0.25";
    EXPECT_FALSE(worker.IsInvoking("Mark"));
}

TEST_F(Routines, CancelledDelayedCallNeverFires) {
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.Invoke("A", 0.1f, [&worker] { ++worker.calls; });
    // The calls add different amounts so that the sum tells which ran: 10 is B alone, 11 would be
    // both.
    worker.Invoke("B", 0.1f, [&worker] { worker.calls += 10; });
    worker.CancelInvoke("A");
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(worker.calls, 10);
}

// A game left open for days: half a second is still thirty frames at 60 fps, for routines and delayed calls.
class LongRunningClock : public WorldTest, public ::testing::WithParamInterface<double> {
  protected:
    // Frames from now until `done` turns true, at 60 fps.
    int FramesUntil(const std::function<bool()>& done) {
        // `done` is asked before the first frame, so the result can be 0. A wait that never ends
        // gives 1000 and fails the caller's comparison.
        int frames = 0;
        while (!done() && frames < 1000) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

TEST_P(LongRunningClock, HalfASecondIsThirtyFrames) {
    Frame(static_cast<float>(GetParam()));  // one long frame brings the clock to the start time
    // Exact comparison works because the start times are whole numbers below 2^24 = 16777216,
    // which a float holds without loss.
    ASSERT_EQ(scene().time().time(), GetParam());
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.StartRoutine(worker.WaitThenMark(0.5));
    bool called = false;
    worker.Invoke("Half", 0.5f, [&called] { called = true; });
    // Counts to the later of the two waits, which both began at the start time.
    EXPECT_EQ(FramesUntil([&] { return !worker.timesSeen.empty() && called; }), 30);
    EXPECT_EQ(worker.timesSeen.size(), 1u);
}

// Near 1e7 neighbouring floats are 1 apart, so a clock kept in float would lose a step of 1/60
// altogether. Names come out as T864000; two start times with the same whole part would clash.
INSTANTIATE_TEST_SUITE_P(StartTimes, LongRunningClock, ::testing::Values(0.0, 864000.0, 1e6, 1e7),
                         [](const auto& info) {
                             std::string name = std::to_string(static_cast<long long>(info.param));
                             return name.insert(0, 1, 'T');  // not "T" + ...: GCC 12 -O3 warns falsely
                         });

TEST_F(Routines, ARoutineWaitsOnItsOwnScenesClock) {
    for (int i = 0; i < 10; ++i) Frame(1.0f);  // this scene is at 10 s
    engine::Scene newer;                       // current now, and at 0 s
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    // Due at 10 + 5 = 15 on its own clock, five frames on. A deadline taken from the newer scene
    // would be 5, already past, and the loop would end after one frame.
    worker.StartRoutine(worker.WaitThenMark(5));
    int frames = 0;
    while (worker.timesSeen.empty() && frames < 20) {
        Frame(1.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 5);
}

// What happens to a routine (100 frames of counting) when its object or component changes.
struct RoutineFate {
    const char* name;
    std::function<void(engine::Scene&, engine::GameObject& parent, Worker&)> change;
    // Expected of both signs of life: resumes still being counted and the runner still holding the
    // routine.
    bool keepsRunning;
};

// How the test log names the case.
void PrintTo(const RoutineFate& c, std::ostream* os) {
    *os << c.name;
}

class RoutineFates : public WorldTest, public ::testing::WithParamInterface<RoutineFate> {};

// Counts its resumes outside itself, so that the count outlives a destroyed worker.
engine::Routine CountResumes(int& resumes) {
    // Has no end of its own, so the active count falls to 0 only when something stops it.
    for (;;) {
        co_await NextFrame();
        ++resumes;
    }
}

TEST_P(RoutineFates, DeactivationAndDestructionStopRoutinesForGood) {
    int resumes = 0;
    auto& parent = scene().CreateGameObject("parent");
    auto& worker = scene().CreateGameObject("w", &parent.transform()).AddComponent<Worker>();
    worker.StartRoutine(CountResumes(resumes));
    Frame();
    GetParam().change(scene(), parent, worker);
    // Read after the change, so that only the two frames below decide.
    const int seen = resumes;
    Frame();
    Frame();
    EXPECT_EQ(resumes > seen, GetParam().keepsRunning);
    EXPECT_EQ(scene().routines().activeCount(), GetParam().keepsRunning ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RoutineFates,
    ::testing::Values(
        RoutineFate{"DeactivateAndReactivate",
                    [](auto&, auto&, Worker& w) {
                        // No frame passes between these calls, so a check of the active flag made
                        // once a frame would miss the deactivation.
                        w.gameObject().SetActive(false);
                        w.gameObject().SetActive(true);  // not resumed when it comes back
                    },
                    false},
        RoutineFate{"DeactivateParent", [](auto&, auto& p, auto&) { p.SetActive(false); }, false},
        RoutineFate{"MoveUnderInactiveParent",
                    [](auto& scene, auto&, Worker& w) {
                        auto& hidden = scene.CreateGameObject("hidden");
                        hidden.SetActive(false);
                        // The worker's own object is not switched off; it becomes inactive through
                        // its new parent.
                        w.transform().SetParent(&hidden.transform());
                    },
                    false},
        RoutineFate{"Destroy", [](auto& scene, auto&, Worker& w) { scene.Destroy(w); }, false},
        RoutineFate{"DisableTheComponentOnly", [](auto&, auto&, Worker& w) { w.SetEnabled(false); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, AnInactiveObjectCannotStartARoutine) {
    engine::LogCapture log;
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.gameObject().SetActive(false);
    // CountFrames only builds the routine; its body would begin in StartRoutine, which has to
    // refuse and log one error.
    worker.StartRoutine(worker.CountFrames(3));
    EXPECT_TRUE(worker.framesSeen.empty()) << "not even its first part";
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 1u);
}

// Waits for the end of the frame and notes the frame it started in and the one it resumed in.
class FrameEnd : public engine::Component {
  public:
    // -1 means not reached yet.
    long long startedIn = -1, resumedIn = -1;
    std::function<void(FrameEnd&)> onUpdate;

    Routine WaitEnd() {
        startedIn = time().frameCount();
        co_await EndOfFrame();
        resumedIn = time().frameCount();
    }
    // The wait measured is the second one, because startedIn is noted after the first.
    Routine NextThenEnd() {
        co_await NextFrame();
        startedIn = time().frameCount();  // now inside a routine pass
        co_await EndOfFrame();
        resumedIn = time().frameCount();
    }

  protected:
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

// Starts the end-of-frame wait from a frame system, after the frame's routine pass.
class StartingSystem : public engine::FrameSystem {
  public:
    // Holds just a reference, so the target must still exist when Step first runs.
    explicit StartingSystem(FrameEnd& target) : target_(target) {}
    void Step(engine::Scene&, float) override {
        if (!started_) target_.StartRoutine(target_.WaitEnd());
        started_ = true;
    }

  private:
    FrameEnd& target_;
    bool started_ = false;
};

// framesLater is 0 when the frame's routine pass is still ahead at the start of the wait, and 1
// when it has begun or gone by, or when no frame is running.
struct EndOfFrameCase {
    const char* name;
    std::function<void(engine::Scene&, FrameEnd&)> start;  // runs between frame 1 and frame 2
    long long framesLater;                                 // resumedIn - startedIn
};

// How the test log names the case.
void PrintTo(const EndOfFrameCase& c, std::ostream* os) {
    *os << c.name;
}

class EndOfFrameWaits : public WorldTest, public ::testing::WithParamInterface<EndOfFrameCase> {};

TEST_P(EndOfFrameWaits, ResumeInThisFramesRoutinePassWhenItIsStillToCome) {
    auto& waiter = scene().CreateGameObject("w").AddComponent<FrameEnd>();
    Frame();
    GetParam().start(scene(), waiter);
    // The longest case needs two frames: NextThenEnd begins its wait in frame 2 and resumes in
    // frame 3.
    for (int i = 0; i < 4; ++i) Frame();
    // Had nothing started, both fields would be -1 and their difference 0, which would pass the
    // cases that expect 0.
    ASSERT_NE(waiter.startedIn, -1);
    EXPECT_EQ(waiter.resumedIn - waiter.startedIn, GetParam().framesLater);
}

INSTANTIATE_TEST_SUITE_P(
    StartedFrom, EndOfFrameWaits,
    ::testing::Values(
        EndOfFrameCase{"AnUpdate",
                       [](auto&, FrameEnd& w) {
                           w.onUpdate = [](FrameEnd& self) {
                               // Update runs again in later frames; the guard keeps a second start
                               // from overwriting the first measurement.
                               if (self.startedIn < 0) self.StartRoutine(self.WaitEnd());
                           };
                       },
                       0},
        EndOfFrameCase{
            "ADelayedCall",
            [](auto&, FrameEnd& w) { w.Invoke("Start", 0, [&w] { w.StartRoutine(w.WaitEnd()); }); }, 0},
        EndOfFrameCase{"BetweenFrames", [](auto&, FrameEnd& w) { w.StartRoutine(w.WaitEnd()); }, 1},
        EndOfFrameCase{"ARoutinePass", [](auto&, FrameEnd& w) { w.StartRoutine(w.NextThenEnd()); }, 1},
        EndOfFrameCase{"AFrameSystem",
                       [](auto& scene, FrameEnd& w) {
                           // The scene takes ownership of the system. The wait begins in frame 2
                           // after its routine pass, so it resumes in frame 3.
                           scene.AddSystem(engine::FramePhase::Physics, std::make_unique<StartingSystem>(w));
                       },
                       1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
