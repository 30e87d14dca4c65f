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
        if (!loose.resources.empty() && !loose.resources.front()->isMoveToFloor) {
            Resource* piece = loose.resources.front();
            loose.RemoveResource(piece);
            piece->ReturnToPool();
        }
    }
};

using MineAllocations = MineWorld;

// Background pieces are never given back, so every batch makes its 20 new ones (two objects each, a few
// allocations per object): that is all a warm mine may allocate, and only in the frame of a batch.
TEST_F(MineAllocations, DiggingThroughFloorsAllocatesOnlyEachBatchsNewBackgrounds) {
    Build();
    scene().CreateGameObject("digger").AddComponent<Digger>();
    // 100 frames a floor: warm once three batches have come and gone and the stores feed the next ones.
    for (int i = 0; i < 6000; ++i) Frame();
    const float depthBefore = depth().currentY;

    int batches = 0;
    for (int i = 0; i < 2500; ++i) {
        const std::size_t objectsBefore = scene().objectCount();
        std::size_t allocations = 0;
        {
            AllocationCounter counter;
            Frame();
            allocations = counter.count();
        }
        const std::size_t newObjects = scene().objectCount() - objectsBefore;
        if (newObjects == 0) {
            ASSERT_EQ(allocations, 0u) << "frame " << i;
            continue;
        }
        ++batches;
        EXPECT_EQ(newObjects, 40u) << "only the batch's background pieces are new";
        EXPECT_LE(allocations, 4 * newObjects) << "frame " << i;
    }
    EXPECT_GE(batches, 1);
    EXPECT_LT(depth().currentY, depthBefore - 20 * h()) << "a whole batch was dug meanwhile";
}

}  // namespace
