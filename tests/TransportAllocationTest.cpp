#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "miners/Miner.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"
#include "support/AllocationCounter.h"
#include "support/PieceDriver.h"
#include "support/TempDir.h"
#include "support/WarmFrames.h"
#include "support/WorldTest.h"
#include "transport/Conveyor.h"
#include "transport/Minecart.h"

namespace {

// The game's log prints without allocating; a test's log capture would store every message. Information
// is muted instead ("Reset unload state!" comes every few seconds).
class TransportAllocations : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Application::SetPersistentDataPath(data_.path().string());
        engine::Log::SetPrintLevel(engine::LogLevel::Warning);
    }
    void TearDown() override {
        engine::Log::SetPrintLevel(engine::LogLevel::Info);
        WorldTest::TearDown();
    }

  private:
    TempDir data_;
};

// A miner's pieces on their whole road, at a pace the conveyor keeps up with: once every list, store and
// label has reached its size, a frame that makes no new object allocates nothing.
TEST_F(TransportAllocations, AWarmFrameOfTheWholeRoadAllocatesNothing) {
    GameSceneObjects objects = BuildGameScene(scene());
    Frame();  // the roster hires the first miner: the driver below sets the pace instead
    for (auto& miner : objects.roster->miners) miner->gameObject().SetActive(false);
    auto& driver = scene().CreateGameObject("driver").AddComponent<PieceDriver>();
    driver.hitTime = 2.5f;
    for (int i = 0; i < 3 * 3600; ++i) Frame();
    const Conveyor& conveyor = *objects.conveyor;
    const Minecart& cart = *objects.transport.minecart;
    const long long paidBefore = conveyor.paidCount, collectedBefore = cart.collectedCount;

    const int framesWithNewObjects = FramesWithNewObjects(scene(), 3600, [&] { Frame(); });
    ASSERT_FALSE(HasFailure());
    EXPECT_LE(framesWithNewObjects, 2);
    EXPECT_GT(cart.collectedCount - collectedBefore, 10) << "the cart kept collecting";
    EXPECT_GT(conveyor.paidCount - paidBefore, 10) << "and the conveyor kept paying";
}

}  // namespace
