// Cells between the camera and a miner working a layer down are drawn see-through while it is there.
#include <gtest/gtest.h>

#include "engine/graphics/MeshRenderer.h"
#include "mine/MineCell.h"
#include "miners/SeeThroughCells.h"
#include "support/CrewWorld.h"

namespace {
using engine::Vector3;

TEST(SeeThroughCellsBlocks, ASightLineIsBlockedOnlyByABoxItCrossesBeforeItsEnd) {
    const Vector3 cell{0, 0, 0}, size{1, 2, 1};  // x and z from -0.5 to 0.5, y from 0 to 2
    struct Case {
        Vector3 from, to;
        bool blocked;
        const char* what;
    };
    const Case cases[] = {
        {{-3, 1, 0}, {3, 1, 0}, true, "straight through"},
        {{-3, 4, 0}, {3, 0, 0}, true, "down through the top"},
        {{-3, 3, 0}, {3, 3, 0}, false, "above it"},
        {{-3, 1, 2}, {3, 1, 2}, false, "beside it"},
        {{-3, 1, 0}, {-1, 1, 0}, false, "ends short of it"},
        {{0, 1, 0}, {3, 1, 0}, true, "starts inside it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeeThroughCells::Blocks(cell, size, c.from, c.to), c.blocked) << c.what;
}

class SeeThroughCellsTest : public CrewWorld {
  protected:
    float Opacity(float x, float z) {
        MineCell* cell = FloorCell(x, z);
        EXPECT_NE(cell, nullptr);
        return cell != nullptr ? cell->mesh->opacity : -1;
    }
};

// The camera looks at the floor's middle from beyond the corner cell (-1.9, 2.5): a miner standing a layer
// down in the middle is hidden by the diagonal neighbour towards the camera, not by the one behind it.
TEST_F(SeeThroughCellsTest, TheCellInFrontOfAMinerInAHoleFadesAndComesBackWhenItLeaves) {
    BuildWithFloor();
    SeeThroughCells& seeThrough = *objects().seeThrough;
    Miner& miner = Place({0.3f, -0.85f, 0.3f});
    miner.currentState = MinerState::MOVETORESOURCE;  // a state no miner acts on: it stays where it is
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Opacity(-0.8f, 1.4f), seeThrough.opacity);
    MineCell* front = FloorCell(-0.8f, 1.4f);
    ASSERT_NE(front, nullptr);
    for (engine::GameObject* crack : front->cracks)
        EXPECT_FLOAT_EQ(crack->GetComponent<engine::MeshRenderer>()->opacity, seeThrough.opacity);
    EXPECT_FLOAT_EQ(Opacity(1.4f, -0.8f), 1.0f);  // behind the miner
    EXPECT_FLOAT_EQ(Opacity(2.5f, 2.5f), 1.0f);   // off to the side

    scene().Destroy(miner.gameObject());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(Opacity(-0.8f, 1.4f), 1.0f);
    EXPECT_FLOAT_EQ(seeThrough.OpacityOf(*front), 1.0f);
}

// A miner on the floor's top is in plain view: nothing fades.
TEST_F(SeeThroughCellsTest, AMinerOnTheFloorsTopLeavesEveryCellSolid) {
    BuildWithFloor();
    Miner& miner = Place({0.3f, 1.57f, 0.3f});
    miner.currentState = MinerState::MOVETORESOURCE;
    for (int i = 0; i < 30; ++i) Frame();
    for (MineCell* cell : cells().currentFloorCells) EXPECT_FLOAT_EQ(cell->mesh->opacity, 1.0f);
}

}  // namespace
