#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/BoxCollider.h"
#include "mine/MineResourcesHandler.h"
#include "mine/PiecePlace.h"
#include "support/MineWorld.h"
#include "support/PiecesWorld.h"
#include "support/PrintedName.h"

// Pieces in flight and in the registry: where a throw lands, its hop, the hand-offs along the road, what the
// minecart may take.

namespace {

// A piece thrown where another lies passes through nothing on its hop and comes to rest on top of it, not
// inside it: a pile grows as the pieces land on it.
TEST_F(Pieces, APieceLandingWhereAnotherLiesRestsOnTopOfIt) {
    Resource& under = Drop();
    LandPieces();
    Resource& over = Drop(PoolTag::Resource3);
    const engine::Vector3 end = over.parabolaMovement->endPosition;
    under.transform().SetPosition(end);
    for (int i = 0; i < 10; ++i) Frame(0.05f);
    ASSERT_TRUE(under.rb->IsSleeping());
    LandPieces();
    const auto bottomOf = [](const Resource& piece) { return piece.transform().position().y; };
    const auto topOf = [](const Resource& piece) {
        const auto* box = piece.gameObject().GetComponent<engine::BoxCollider>();
        return piece.transform().TransformPoint(box->center() + engine::Vector3{0, box->size().y / 2, 0}).y;
    };
    EXPECT_NEAR(bottomOf(under), end.y, 1e-3f) << "left where it lay";
    EXPECT_NEAR(bottomOf(over), topOf(under), 0.02f);
    EXPECT_TRUE(over.rb->IsSleeping());
    EXPECT_EQ(over.place(), PiecePlace::Lying);
}

TEST_F(Pieces, AFlightOfThreeQuartersOfASecondLandsOnTheEighthFrameOfATenth) {
    Resource& piece = Drop();
    const ResourceParabola& flight = *piece.parabolaMovement;
    const engine::Vector3 start = flight.startPosition;
    const engine::Vector3 end = flight.endPosition;
    ASSERT_TRUE(piece.rb->isKinematic());
    for (int frame = 1; frame <= 7; ++frame) {
        Frame(0.1f);
        SCOPED_TRACE(frame);
        ASSERT_EQ(piece.place(), PiecePlace::Flying);
        EXPECT_TRUE(piece.rb->isKinematic());
        EXPECT_FALSE(piece.rb->useGravity());
        const float line = start.y + (end.y - start.y) * (0.1f * static_cast<float>(frame) / 0.75f);
        EXPECT_GT(piece.transform().position().y, line) << "the hop stays above the straight line";
    }
    Frame(0.1f);
    EXPECT_EQ(piece.place(), PiecePlace::Lying);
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
    piece.Reserve();
    pieces().RemoveResource(&piece);
    piece.ReturnToPool();
    EXPECT_FALSE(piece.gameObject().activeSelf());
    EXPECT_TRUE(piece.rb->isKinematic());
    EXPECT_FALSE(piece.rb->useGravity());
    EXPECT_TRUE(piece.parabolaMovement->enabled());
    EXPECT_EQ(piece.place(), PiecePlace::Pooled);
    EXPECT_EQ(&Drop(), &piece) << "the next drop reuses it";
    for (int i = 0; i < 8; ++i) Frame(0.1f);
    EXPECT_EQ(piece.place(), PiecePlace::Lying) << "and it flies again, and lands";
}

// Every hand-off tried from every place: it moves a piece on only from the places it follows, always
// forward along the road (the bucket's emptying ends it in the pool), and anywhere else it is refused with
// an error, the piece left where it was.
TEST_F(Pieces, AHandOffMovesAPieceOnlyForwardAndFromAnywhereElseIsRefusedAndLogged) {
    using P = PiecePlace;
    struct HandOff {
        const char* name;
        bool (*move)(Resource&);
        std::vector<P> from;
        P to;
    };
    const HandOff handOffs[] = {
        {"Throw", [](Resource& r) { return r.Throw(); }, {P::Pooled}, P::Flying},
        {"Land", [](Resource& r) { return r.Land(); }, {P::Flying}, P::Lying},
        {"Reserve", [](Resource& r) { return r.Reserve(); }, {P::Lying}, P::ToCart},
        {"ArriveInCart", [](Resource& r) { return r.ArriveInCart(); }, {P::ToCart}, P::InCart},
        {"ThrowToStack", [](Resource& r) { return r.ThrowToStack(); }, {P::ToCart, P::InCart}, P::ToStack},
        {"Stack", [](Resource& r) { return r.Stack(); }, {P::ToStack}, P::Stacked},
        {"LoadIntoBucket", [](Resource& r) { return r.LoadIntoBucket(); }, {P::Stacked}, P::ToBucket},
        {"Pay", [](Resource& r) { return r.Pay(); }, {P::ToBucket}, P::InBucket},
        {"Empty", [](Resource& r) { return r.Empty(); }, {P::InBucket}, P::Pooled},
        {"RestoreLying", [](Resource& r) { return r.RestoreLying(); }, {P::Pooled}, P::Lying},
        {"RestoreStacked", [](Resource& r) { return r.RestoreStacked(); }, {P::Pooled}, P::Stacked},
    };
    // The road's hand-offs in order: the first n take a pooled piece to the n-th place.
    const auto placed = [&](int n) -> Resource& {
        Resource& piece =
            *PoolManager::TakeFromPool(PoolTag::Resource)->GetSceneObject().GetComponent<Resource>();
        for (int i = 0; i < n; ++i) EXPECT_TRUE(handOffs[i].move(piece));
        EXPECT_EQ(static_cast<int>(piece.place()), n);
        return piece;
    };
    const int places = static_cast<int>(P::InBucket) + 1;
    for (const HandOff& handOff : handOffs) {
        for (int n = 0; n < places; ++n) {
            const P from = static_cast<P>(n);
            SCOPED_TRACE(std::string(handOff.name) + " from " + PiecePlaceName(from));
            Resource& piece = placed(n);
            const bool follows =
                std::find(handOff.from.begin(), handOff.from.end(), from) != handOff.from.end();
            engine::LogCapture log;
            EXPECT_EQ(handOff.move(piece), follows);
            if (follows) {
                EXPECT_EQ(piece.place(), handOff.to);
                EXPECT_TRUE(handOff.to > from || (from == P::InBucket && handOff.to == P::Pooled))
                    << "no trip back";
                EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty());
                EXPECT_EQ(piece.gameObject().activeSelf(), handOff.to != P::Pooled);
                continue;
            }
            EXPECT_EQ(piece.place(), from) << "refused: it stays where it was";
            EXPECT_TRUE(piece.gameObject().activeSelf());
            const std::vector<std::string> errors = log.Messages(engine::LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("refused hand-off", 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find(PiecePlaceName(from)), std::string::npos) << errors[0];
        }
    }
}

// A piece lying at this distance from the query point: is it within reach?
struct ReachCase {
    float distance;
    bool found;
};

// How the test log names the case.
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << "distance " << c.distance;
}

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
                                           ReachCase{3.0f, false}, ReachCase{3.001f, false}),
                         PrintedName());

TEST_F(Pieces, FlyingAndReservedPiecesAreCountedButNotHandedOut) {
    EXPECT_FALSE(MineResourcesHandler::HaveResources());
    EXPECT_TRUE(pieces().isEmpty());
    Resource& flying = Drop();
    EXPECT_TRUE(MineResourcesHandler::HaveResources());
    EXPECT_TRUE(pieces().GetResources(flying.parabolaMovement->endPosition).empty());

    Resource& reserved = LyingAt({0, 0, 0});
    Resource& free1 = LyingAt({1, 0, 0});
    Resource& free2 = LyingAt({0, 1, 0});
    reserved.Reserve();
    EXPECT_EQ(pieces().GetResources({0, 0, 0}), (std::vector<Resource*>{&free1, &free2}))
        << "in registry order";
    EXPECT_EQ(pieces().resources.size(), 4u) << "found pieces stay registered";

    pieces().RemoveResource(&free1);
    pieces().RemoveResource(&free1);  // not registered any more: nothing happens
    EXPECT_EQ(pieces().resources, (std::vector<Resource*>{&flying, &reserved, &free2}));
}

}  // namespace
