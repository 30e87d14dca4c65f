#include <gtest/gtest.h>

#include "support/MineWorld.h"

namespace {

class Pieces : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        Build();
        ParkMinecart();
        cells().GetMineCell({0, 0, 0});
        cell = cells().currentFloorCells[12];
    }
    Resource& Drop(PoolTag tag = PoolTag::Resource) {
        cell->SpawnResource(tag);
        return *pieces().resources.back();
    }
    // A landed piece placed at a world position.
    Resource& LyingAt(engine::Vector3 position) {
        Resource& piece = Drop();
        piece.isMoveToFloor = false;
        piece.parabolaMovement->isMove = false;
        piece.transform().SetPosition(position);
        return piece;
    }
    MineCell* cell = nullptr;
};

TEST_F(Pieces, AFlightOfThreeQuartersOfASecondLandsOnTheEighthFrameOfATenth) {
    Resource& piece = Drop();
    const ResourceParabola& flight = *piece.parabolaMovement;
    const engine::Vector3 start = flight.startPosition;
    const engine::Vector3 end = flight.endPosition;
    ASSERT_TRUE(piece.rb->isKinematic());
    for (int frame = 1; frame <= 7; ++frame) {
        Frame(0.1f);
        SCOPED_TRACE(frame);
        ASSERT_TRUE(piece.isMoveToFloor);
        EXPECT_TRUE(piece.rb->isKinematic());
        EXPECT_FALSE(piece.rb->useGravity());
        const float line = start.y + (end.y - start.y) * (0.1f * static_cast<float>(frame) / 0.75f);
        EXPECT_GT(piece.transform().position().y, line) << "the hop stays above the straight line";
    }
    Frame(0.1f);
    EXPECT_FALSE(piece.isMoveToFloor);
    // Placed exactly on its end point; the frame's physics step has held it there since, up to rounding.
    EXPECT_LT(Distance(piece.transform().position(), end), 1e-5f);
    EXPECT_FALSE(piece.rb->isKinematic()) << "physics takes over";
    EXPECT_TRUE(piece.rb->useGravity());
    EXPECT_FALSE(flight.isMove);
    EXPECT_EQ(flight.time, 0.0f);
    EXPECT_FALSE(flight.enabled());
    Frame(0.1f);
    EXPECT_FALSE(flight.isMove) << "a landed piece is left to physics";
}

TEST_F(Pieces, TheHopIsOneUnitAboveTheLineHalfwayThrough) {
    Resource& piece = Drop();
    const ResourceParabola& flight = *piece.parabolaMovement;
    Frame(0.375f);
    const engine::Vector3 middle = (flight.startPosition + flight.endPosition) * 0.5f;
    EXPECT_NEAR(piece.transform().position().y, middle.y + 1.0f, 1e-5f);
    EXPECT_NEAR(piece.transform().position().x, middle.x, 1e-5f);
}

TEST_F(Pieces, ReturningAPieceMakesItReadyToFlyAgain) {
    Resource& piece = Drop();
    LandPieces();
    piece.isUsed = true;
    pieces().RemoveResource(&piece);
    piece.ReturnToPool();
    EXPECT_FALSE(piece.gameObject().activeSelf());
    EXPECT_TRUE(piece.rb->isKinematic());
    EXPECT_FALSE(piece.rb->useGravity());
    EXPECT_TRUE(piece.parabolaMovement->enabled());
    EXPECT_FALSE(piece.isUsed);
    EXPECT_FALSE(piece.isMoveToFloor);
    EXPECT_EQ(&Drop(), &piece) << "the next drop reuses it";
    for (int i = 0; i < 8; ++i) Frame(0.1f);
    EXPECT_FALSE(piece.isMoveToFloor) << "and it flies again";
}

// A piece lying at this distance from the query point: is it within reach?
struct ReachCase {
    float distance;
    bool found;
};

class Reach : public Pieces, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(Reach, OnlyPiecesCloserThanThreeAreFound) {
    const engine::Vector3 from{0.5f, 1.0f, -0.25f};
    Resource& piece = LyingAt(from + engine::Vector3{0, 0, GetParam().distance});
    const std::vector<Resource*> found = pieces().GetResources(from);
    EXPECT_EQ(found.size(), GetParam().found ? 1u : 0u);
    if (!found.empty()) {
        EXPECT_EQ(found[0], &piece);
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, Reach,
                         ::testing::Values(ReachCase{0, true}, ReachCase{2.999f, true},
                                           ReachCase{3.0f, false}, ReachCase{3.001f, false}));

TEST_F(Pieces, FlyingAndReservedPiecesAreCountedButNotHandedOut) {
    EXPECT_FALSE(MineResourcesHandler::HaveResources());
    EXPECT_TRUE(pieces().isEmpty());
    Resource& flying = Drop();
    EXPECT_TRUE(MineResourcesHandler::HaveResources());
    EXPECT_TRUE(pieces().GetResources(flying.parabolaMovement->endPosition).empty());

    Resource& reserved = LyingAt({0, 0, 0});
    Resource& free1 = LyingAt({1, 0, 0});
    Resource& free2 = LyingAt({0, 1, 0});
    reserved.isUsed = true;
    EXPECT_EQ(pieces().GetResources({0, 0, 0}), (std::vector<Resource*>{&free1, &free2}))
        << "in registry order";
    EXPECT_EQ(pieces().resources.size(), 4u) << "found pieces stay registered";

    pieces().RemoveResource(&free1);
    pieces().RemoveResource(&free1);  // not registered any more: nothing happens
    EXPECT_EQ(pieces().resources, (std::vector<Resource*>{&flying, &reserved, &free2}));
}

TEST_F(Pieces, SavedPiecesComeBackWhereTheyWereAsPhysicalBodies) {
    Drop(PoolTag::Resource2);
    Drop(PoolTag::Resource3);
    LandPieces();
    Resource& flying = Drop(PoolTag::Resource);
    Frame(0.3f);  // saved in mid-flight
    const std::vector<MineResourceData> saved = pieces().GetResourcesToSave();
    ASSERT_EQ(saved.size(), 3u);
    const engine::Vector3 air = flying.transform().position();
    EXPECT_EQ(saved[2], (MineResourceData{air.x, air.y, air.z, PoolTag::Resource}));
    EXPECT_EQ(saved[0].PoolTag, PoolTag::Resource2);

    Restart(/*start=*/false);
    ASSERT_EQ(pieces().resources.size(), 3u);
    EXPECT_EQ(pieces().GetResourcesToSave(), saved);
    for (Resource* piece : pieces().resources) {
        EXPECT_FALSE(piece->isMoveToFloor);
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

}  // namespace
