#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "support/MineWorld.h"
#include "transport/ConeyorRail.h"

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

// Objects in a scene object's hierarchy, inactive ones included.
std::size_t ObjectsIn(const engine::Transform& t) {
    std::size_t count = 1;
    for (const engine::Transform* child : t.children()) count += ObjectsIn(*child);
    return count;
}

// Background pieces and rail segments are never given back, so every batch makes its 20 new backgrounds
// (two objects each, a few allocations per object) and 6 new rails; the rails' start steps in the next
// frame add them to the conveyor upgrade's listeners. That is all a warm mine may allocate.
TEST_F(MineAllocations, DiggingThroughFloorsAllocatesOnlyEachBatchsNewBackgroundsAndRails) {
    Build();
    ParkMinecart();  // the digger takes the pieces away instead
    scene().CreateGameObject("digger").AddComponent<Digger>();
    // 100 frames a floor: warm once three batches have come and gone and the stores feed the next ones.
    for (int i = 0; i < 6000; ++i) Frame();
    const float depthBefore = depth().currentY;
    // What one more rail costs, made here the way a batch makes its rails.
    std::size_t railAllocations = 0;
    {
        AllocationCounter counter;
        PoolManager::TakeFromPool(PoolTag::Rail);
        railAllocations = counter.count();
    }
    Frame();  // its start step
    const std::size_t railObjects = ObjectsIn(scene().ActiveComponents<ConeyorRail>().front()->transform());

    int batches = 0;
    bool afterBatch = false;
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
            if (afterBatch) {
                EXPECT_LE(allocations, 1u) << "frame " << i << ": only the new rails' subscriptions";
            } else {
                ASSERT_EQ(allocations, 0u) << "frame " << i;
            }
            afterBatch = false;
            continue;
        }
        ++batches;
        afterBatch = true;
        EXPECT_EQ(newObjects, 40u + 6 * railObjects)
            << "only the batch's background pieces and rails are new";
        EXPECT_LE(allocations, 4 * 40 + 6 * railAllocations) << "frame " << i;
    }
    EXPECT_GE(batches, 1);
    EXPECT_LT(depth().currentY, depthBefore - 20 * h()) << "a whole batch was dug meanwhile";
}

}  // namespace
