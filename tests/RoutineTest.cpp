#include <gtest/gtest.h>

#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/RoutineRunner.h"
#include "engine/Scene.h"
#include "support/WorldTest.h"

namespace {
using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;

class Worker : public engine::Component {
  public:
    std::vector<long long> framesSeen;
    std::vector<float> timesSeen;
    int calls = 0;

    Routine CountFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            framesSeen.push_back(time().frameCount());
            co_await NextFrame();
        }
        framesSeen.push_back(-1);  // finished
    }
    Routine WaitThenMark(float seconds) {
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
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(worker.framesSeen, (std::vector<long long>{1, 2, 3, -1}));
    EXPECT_EQ(scene().routines().activeCount(), 0u);
}

TEST_F(Routines, WaitForSecondsResumesOnTheFirstFrameAtOrAfterTheTime) {
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.StartRoutine(worker.WaitThenMark(0.5f));
    for (int i = 0; i < 40 && worker.timesSeen.empty(); ++i) Frame(0.1f);
    ASSERT_EQ(worker.timesSeen.size(), 1u);
    EXPECT_NEAR(worker.timesSeen[0], 0.5f, 1e-5f);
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
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    ASSERT_EQ(worker.timesSeen.size(), 1u) << "fires exactly once";
    EXPECT_NEAR(worker.timesSeen[0], 0.3f, 1e-5f) << "0.2 is too early, 0.3 is the first frame after 0.25";
    EXPECT_FALSE(worker.IsInvoking("Mark"));
}

TEST_F(Routines, CancelledDelayedCallNeverFires) {
    auto& worker = scene().CreateGameObject("w").AddComponent<Worker>();
    worker.Invoke("A", 0.1f, [&worker] { ++worker.calls; });
    worker.Invoke("B", 0.1f, [&worker] { worker.calls += 10; });
    worker.CancelInvoke("A");
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(worker.calls, 10);
}

}  // namespace
