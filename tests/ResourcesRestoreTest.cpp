#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "mine/PiecePlace.h"
#include "support/MineWorld.h"
#include "support/PiecesWorld.h"

// Pieces a save brings back: where they lie again, at rest and at a dropped piece's size.

TEST_F(Pieces, SavedPiecesComeBackWhereTheyWereAsPhysicalBodies) {
    Drop(PoolTag::Resource2);
    Drop(PoolTag::Resource3);
    LandPieces();
    Resource& flying = Drop(PoolTag::Resource);
    // Saved in mid-flight, over the floor (earlier in its hop it is inside its cell, and would wait to be
    // put back on the floor).
    Frame(0.6f);
    const std::vector<MineResourceData> saved = pieces().GetResourcesToSave();
    ASSERT_EQ(saved.size(), 3u);
    const engine::Vector3 air = flying.transform().position();
    ASSERT_GT(air.y, depth().currentY + 0.1f);
    EXPECT_EQ(saved[2], (MineResourceData{air.x, air.y, air.z, PoolTag::Resource}));
    EXPECT_EQ(saved[0].PoolTag, PoolTag::Resource2);

    Restart(/*start=*/false);
    ASSERT_EQ(pieces().resources.size(), 3u);
    EXPECT_EQ(pieces().GetResourcesToSave(), saved);
    for (Resource* piece : pieces().resources) {
        EXPECT_EQ(piece->place(), PiecePlace::Lying);
        EXPECT_FALSE(piece->parabolaMovement->isMove) << "no flight resumes";
        EXPECT_FALSE(piece->rb->isKinematic()) << "it lies or falls like a landed piece";
        EXPECT_TRUE(piece->rb->useGravity());
        EXPECT_EQ(piece->transform().parent(), nullptr);
        // Sizes are not saved: a new piece object would come back at its template's full size.
        const float s = piece->transform().localScale().x;
        EXPECT_TRUE(s >= 0.15f && s <= 0.25f) << "a thrown piece's size, not " << s;
    }
    EXPECT_EQ(pieces().GetResources(air).size(), 3u) << "restored pieces can be picked up at once";
}

TEST_F(Pieces, RestoredPiecesLieAtRestWhereSomethingHoldsThemUpAndAtADroppedPiecesSize) {
    const engine::Vector3 middle = cell->transform().position();
    const float floorTop = depth().currentY;
    const engine::Vector3 onFloor{middle.x, floorTop, middle.z};
    const engine::Vector3 inAir{middle.x + 0.5f, floorTop + 2.0f, middle.z};
    LyingAt(onFloor);
    LyingAt(inAir);
    Restart(/*start=*/false);
    ParkMinecart();  // it would collect them
    ASSERT_EQ(pieces().resources.size(), 2u);
    Resource& lying = *pieces().resources[0];
    Resource& hanging = *pieces().resources[1];
    for (Resource* piece : pieces().resources) {
        EXPECT_EQ(piece->transform().localScale(), (engine::Vector3{0.2f, 0.2f, 0.2f}));
        EXPECT_FALSE(piece->parabolaMovement->enabled()) << "physics has it, as a landed piece";
    }
    Frame();
    EXPECT_TRUE(lying.rb->IsSleeping());
    EXPECT_FALSE(hanging.rb->IsSleeping());
    LandPieces();
    EXPECT_EQ(lying.transform().position(), onFloor) << "never moved";
    EXPECT_TRUE(hanging.rb->IsSleeping());
    EXPECT_NEAR(hanging.transform().position().y, floorTop, 0.01f) << "fell onto the floor";
    EXPECT_NEAR(hanging.transform().position().x, inAir.x, 0.01f);
}

// A piece saved inside a standing cell (the floor's or the layer's under it) cannot lie there: from the
// start it waits on the floor, as a fallen one does, rather than entering physics inside the cell.
TEST_F(Pieces, PiecesSavedInsideStandingCellsWaitOnTheFloorFromTheStart) {
    std::vector<engine::Vector3> inside;
    for (const MineCell* standing : cells().currentFloorCells)
        inside.push_back(standing->transform().position() + engine::Vector3{0.1f, 1.0f, -0.1f});
    for (std::size_t i = 0; i < MineCellsHandler::kFloorCells; ++i)
        inside.push_back(cells().cells[i]->transform().position() + engine::Vector3{-0.1f, 1.5f, 0.1f});
    for (const engine::Vector3& p : inside) LyingAt(p);
    Restart(/*start=*/false);
    ParkMinecart();  // it would collect them
    ASSERT_EQ(pieces().resources.size(), inside.size());
    for (const Resource* piece : pieces().resources) {
        const engine::Vector3 p = piece->transform().position();
        EXPECT_TRUE(piece->isWaiting && !piece->isRestoring)
            << "the piece saved at " << p.x << " " << p.y << " " << p.z << " enters physics inside its cell";
    }
    // Put back at the pace fallen pieces are: all of them within a few seconds.
    for (int i = 0; i < 60; ++i) Frame(0.1f);
    for (Resource* piece : pieces().resources) {
        const engine::Vector3 p = piece->transform().position();
        EXPECT_FALSE(piece->isWaiting);
        EXPECT_NEAR(p.y, depth().currentY, 0.5f) << "on the floor";
    }
}
