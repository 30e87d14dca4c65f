#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/MineWorld.h"

namespace {

// Digs as a miner does, one hit a frame: asks for the nearest cell, hits it, throws its pieces, breaks it
// when its hit points are gone; and takes the oldest landed piece away, as the minecart and conveyor do.
class Digger : public engine::Component {
  protected:
    void Update() override {
        MineCellsHandler& registry = MineCellsHandler::Instance();
        MineCell* cell = registry.GetMineCell({0.3f, 2, 0.3f});
        cell->TakeDamage(1);
        cell->SpawnResource(1);
        if (cell->HP <= 0) cell->Destruct();
        MineResourcesHandler& loose = MineResourcesHandler::Instance();
        if (!loose.resources.empty() && loose.resources.front()->place() != PiecePlace::Flying) {
            Resource* piece = loose.resources.front();
            loose.RemoveResource(piece);
            piece->ReturnToPool();
        }
    }
};

using MineAllocations = MineWorld;

// Background pieces and rail segments go back to their pools once far above the camera, so a warm mine's
// batches reuse them: digging on makes no new objects and allocates nothing at all.
TEST_F(MineAllocations, DiggingThroughFloorsMakesNothingNewOnceWarm) {
    Build();
    ParkMinecart();  // the digger takes the pieces away instead
    scene().CreateGameObject("digger").AddComponent<Digger>();
    // 100 frames a floor: warm once the first batches' pieces have gone far above the camera and the stores
    // feed the next batches.
    for (int i = 0; i < 9000; ++i) Frame();
    const float depthBefore = depth().currentY;
    const std::size_t objectsBefore = scene().objectCount();
    for (int i = 0; i < 2500; ++i) {
        std::size_t allocations = 0;
        {
            AllocationCounter counter;
            Frame();
            allocations = counter.count();
        }
        ASSERT_EQ(allocations, 0u) << "frame " << i;
        ASSERT_EQ(scene().objectCount(), objectsBefore) << "frame " << i;
    }
    EXPECT_LT(depth().currentY, depthBefore - 20 * h()) << "a whole batch was dug meanwhile";
}

}  // namespace
