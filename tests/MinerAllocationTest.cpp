#include <gtest/gtest.h>

#include "PieceCollector.h"
#include "support/AllocationCounter.h"
#include "support/CrewWorld.h"
#include "support/WarmFrames.h"

namespace {

using MinerAllocations = CrewWorld;

// Seven miners searching, walking, swinging, breaking cells and taking new floors: once warm, only the
// frames that make new objects (a pool's first pieces or effects, a batch of layers) may allocate.
TEST_F(MinerAllocations, AWarmCrewDigsWithoutAllocating) {
    WithCrew();
    Build();
    ParkMinecart();  // the collector below takes the pieces: this measures the crew alone
    for (int i = 0; i < 5; ++i) {
        scene().input().FeedKeyDown(engine::Key::A);
        Frame();
    }
    Hire(cells().GetRandomCellPosition());  // one past the limit, as an old save may hold
    ASSERT_EQ(roster().miners.size(), 7u);
    scene().CreateGameObject("collector").AddComponent<PieceCollector>();
    for (int i = 0; i < 1200; ++i) Frame();

    const long long brokenBefore = roster().cellsBroken;
    const float depthBefore = depth().currentY;
    const int framesWithNewObjects = FramesWithNewObjects(scene(), 3600, [&] { Frame(); });
    ASSERT_FALSE(HasFailure());
    EXPECT_LT(framesWithNewObjects, 20);
    EXPECT_GT(roster().cellsBroken - brokenBefore, 50);
    EXPECT_LT(depth().currentY, depthBefore - 2 * h()) << "floors were taken meanwhile";
}

}  // namespace
