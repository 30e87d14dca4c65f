#include <gtest/gtest.h>

#include <vector>

#include "economy/PieceLimits.h"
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

// The loose pieces' registry holds the play cap and what six miners of the top level throw past it (eight
// pieces a hit) from the start: in a long game it never grows in a frame that makes no new piece, which the
// bot's first ten minutes showed it doing at 64, 256 and 512 pieces.
TEST_F(MineAllocations, TheLoosePiecesRegistryTakesThePlayCapWithoutGrowing) {
    Build();
    ParkMinecart();
    std::vector<Resource*> taken;  // out of their pool first: a pool that grows makes new objects
    const std::size_t count = PieceLimits::kLoosePlayCap + 6 * 8;
    for (std::size_t i = 0; i < count; ++i) {
        IPoolObj* piece = PoolManager::TakeFromPool(PoolTag::Resource);
        ASSERT_NE(piece, nullptr);
        taken.push_back(piece->GetSceneObject().GetComponent<Resource>());
    }
    const std::size_t before = pieces().resources.size();
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        for (Resource* piece : taken) pieces().AddResource(piece);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pieces().resources.size(), before + count);
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        pieces().RemoveResource(*it);
        (*it)->ReturnToPool();
    }
}

}  // namespace
