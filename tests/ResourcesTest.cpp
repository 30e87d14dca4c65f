#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "support/AllocationCounter.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"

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
    // A thrown piece held at a world position, its flight stopped short of landing.
    Resource& FlyingAt(engine::Vector3 position) {
        Resource& piece = Drop();
        piece.parabolaMovement->isMove = false;
        piece.transform().SetPosition(position);
        return piece;
    }
    // A landed piece placed at a world position.
    Resource& LyingAt(engine::Vector3 position) {
        Resource& piece = FlyingAt(position);
        piece.Land();
        // Its box back on, as a landing gives it (the hop carries it without one).
        piece.gameObject().GetComponent<engine::BoxCollider>()->SetEnabled(true);
        return piece;
    }
    // n pieces lying at rest over the drop bounds, as a slow minecart leaves a floor: layers of 16 by 16,
    // each piece on the one under it.
    std::vector<Resource*> CoverTheFloor(int n) {
        const float top = depth().currentY;
        constexpr float kSpacing = (Resource::kDropMax - Resource::kDropMin) / 16.0f;
        constexpr float kSide = 0.2f;  // the smallest kind's model at this scale
        std::vector<Resource*> lying;
        for (int i = 0; i < n; ++i) {
            const float x = Resource::kDropMin + 0.5f * kSpacing + kSpacing * static_cast<float>(i % 16);
            const float z = Resource::kDropMin + 0.5f * kSpacing + kSpacing * static_cast<float>(i / 16 % 16);
            const float y = top + kSide * static_cast<float>(i / 256);
            Resource& piece = LyingAt({x, y, z});
            piece.transform().SetLocalScale({kSide, kSide, kSide});
            piece.rb->SetKinematic(false);
            piece.rb->SetUseGravity(true);
            piece.rb->Sleep();
            lying.push_back(&piece);
        }
        return lying;
    }
    MineCell* cell = nullptr;
};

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

// Fallen out of the mine: put back on the floor over one of its cells, with no speed, so that the minecart
// can still collect it; one at a time, the others waiting out of physics meanwhile.
TEST_F(Pieces, PiecesOutOfTheMineArePutBackOnTheFloorAndTheOthersLeftAlone) {
    enum class State { Lying, Flying, Reserved };
    struct Case {
        const char* name;
        engine::Vector3 at;
        State state;
        bool putBack;
    };
    const float top = depth().currentY;
    const float far = MineResourcesHandler::kOutsideLayers * h();
    const float deep = MineResourcesHandler::kFallenLayers * h();
    const Case cases[] = {
        {"fallen two layers and a bit", {0.3f, top - deep - 0.05f, 0.3f}, State::Lying, true},
        {"fallen not quite two layers", {3.5f, top - deep + 0.05f, 0.3f}, State::Lying, false},
        {"past the drop bounds on x", {Resource::kDropMax + far + 0.05f, top, 0.3f}, State::Lying, true},
        {"not quite that far on x", {Resource::kDropMax + far - 0.05f, top, 0.3f}, State::Lying, false},
        {"past the drop bounds on z",
         {0.3f, top + 3.0f, Resource::kDropMin - far - 0.05f},
         State::Lying,
         true},
        {"flying, far below", {0.3f, top - 3 * deep, 0.3f}, State::Flying, false},
        {"reserved, far below", {0.3f, top - 3 * deep, 0.3f}, State::Reserved, false},
        {"a layer up, on a cell still standing", {0.3f, top + h(), 0.3f}, State::Lying, false},
        {"stranded on a ledge far above",
         {-1.5f, top + MineResourcesHandler::kStrandedLayers * h() + 0.05f, 2.5f},
         State::Lying,
         true},
    };
    std::vector<Resource*> placed;
    for (const Case& c : cases) {
        // Held still (kinematic), so that only the rule moves it.
        Resource& piece = c.state == State::Flying ? FlyingAt(c.at) : LyingAt(c.at);
        if (c.state == State::Reserved) piece.Reserve();
        placed.push_back(&piece);
    }
    // The first frame puts one back. The three others wait their turn out of physics, not where they
    // stopped (out of the mine, stranded above) but on the floor, inside the drop bounds, where the minecart
    // takes them as it takes lying ones.
    Frame(0.1f);
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i]->isWaiting) waiting.push_back(i);
    }
    ASSERT_EQ(waiting, (std::vector<std::size_t>{2, 4, 8}));
    for (std::size_t i : waiting) {
        SCOPED_TRACE(cases[i].name);
        const engine::Vector3 p = placed[i]->transform().position();
        EXPECT_EQ(p.y, top);
        EXPECT_TRUE(p.x > Resource::kDropMin && p.x < Resource::kDropMax);
        EXPECT_TRUE(p.z > Resource::kDropMin && p.z < Resource::kDropMax);
        const std::vector<Resource*> near = pieces().GetResources(p);
        EXPECT_NE(std::find(near.begin(), near.end(), placed[i]), near.end());
        engine::RaycastHit hit;
        EXPECT_FALSE(
            engine::Physics::Raycast(scene(), p + engine::Vector3{0, 1, 0}, engine::Vector3::down(), 2,
                                     engine::LayerMask::FromLayers({placed[i]->gameObject().layer()}), hit));
    }
    // Ten a second: the next frames of a tenth put back one each.
    Frame(0.1f);
    Frame(0.1f);
    Frame(0.1f);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Resource& piece = *placed[i];
        const engine::Vector3 p = piece.transform().position();
        EXPECT_FALSE(piece.isWaiting);
        if (!cases[i].putBack) {
            EXPECT_EQ(p, cases[i].at);
            continue;
        }
        EXPECT_GT(p.x, Resource::kDropMin);
        EXPECT_LT(p.x, Resource::kDropMax);
        EXPECT_GT(p.z, Resource::kDropMin);
        EXPECT_LT(p.z, Resource::kDropMax);
        EXPECT_NEAR(p.y, top, 0.2f) << "at the depth, settling onto the floor";
        const bool overACell = std::any_of(
            cells().currentFloorCells.begin(), cells().currentFloorCells.end(), [&](const MineCell* c) {
                const engine::Vector3 q = c->transform().position();
                return std::abs(q.x - p.x) <= 0.55f && std::abs(q.z - p.z) <= 0.55f;
            });
        EXPECT_TRUE(overACell);
        EXPECT_FALSE(piece.rb->isKinematic());
        EXPECT_TRUE(piece.rb->useGravity());
        EXPECT_LT(piece.rb->velocity().Magnitude(), 2.0f);
    }
    LandPieces();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!cases[i].putBack) continue;
        EXPECT_TRUE(placed[i]->rb->IsSleeping()) << cases[i].name;
        EXPECT_NEAR(placed[i]->transform().position().y, top, 0.01f) << cases[i].name;
    }
    EXPECT_EQ(pieces().resources.size(), placed.size()) << "none lost";
}

// A floor that holds many pieces takes no more fallen ones (they would spill over its edges) until the
// minecart has taken some; all the while nothing is lost and no frame allocates.
TEST_F(Pieces, AFullFloorTakesFallenPiecesBackOnlyAsRoomIsMade) {
    const float top = depth().currentY;
    std::vector<Resource*> lying;
    for (int i = 0; i < MineResourcesHandler::kFloorCapacity; ++i) {
        const float x = Resource::kDropMin + 0.12f + 0.237f * static_cast<float>(i % 16);
        const float z = Resource::kDropMin + 0.12f + 0.237f * static_cast<float>(i / 16);
        Resource& piece = LyingAt({x, top, z});
        piece.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
        piece.rb->SetKinematic(false);
        piece.rb->SetUseGravity(true);
        piece.rb->Sleep();
        lying.push_back(&piece);
    }
    std::vector<Resource*> fallen;
    for (int i = 0; i < 5; ++i)
        fallen.push_back(&LyingAt({0.3f + 0.5f * static_cast<float>(i), top - 20, 0.3f}));
    const auto waitingCount = [&] {
        return std::count_if(fallen.begin(), fallen.end(), [](const Resource* p) { return p->isWaiting; });
    };
    Frame(0.1f);  // one goes back before the first round of checks has counted the floor
    EXPECT_EQ(waitingCount(), 4);
    for (int i = 0; i < 20; ++i) Frame(0.1f);
    EXPECT_EQ(waitingCount(), 4) << "the floor is full";
    // Nothing holds a waiting piece where it stopped: it is not drawn there.
    const auto drawn = [](const Resource* p) { return p->Mesh()->IsActiveAndEnabled(); };
    for (const Resource* piece : fallen) EXPECT_EQ(drawn(piece), !piece->isWaiting);

    // The minecart takes ten lying pieces away.
    for (int i = 0; i < 10; ++i) {
        pieces().RemoveResource(lying[static_cast<std::size_t>(i)]);
        lying[static_cast<std::size_t>(i)]->ReturnToPool();
    }
    std::size_t allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 6; ++i) Frame(0.1f);
        allocations = counter.count();
    }
    EXPECT_EQ(waitingCount(), 0);
    EXPECT_TRUE(std::all_of(fallen.begin(), fallen.end(), drawn)) << "back on the floor, drawn again";
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pieces().resources.size(),
              static_cast<std::size_t>(MineResourcesHandler::kFloorCapacity) - 10 + 5);
}

// A slow minecart leaves the floor covered with pieces; pieces stranded above it (on a ledge of a floor dug
// away, or waiting out of physics up there) still come down into the cart's reach within seconds, however
// many lie on the floor within what play can throw there.
struct StrandedCase {
    const char* name;
    float layersUp;
    bool waiting;
};

void PrintTo(const StrandedCase& c, std::ostream* os) {
    *os << c.name;
}

class Stranded : public Pieces, public ::testing::WithParamInterface<StrandedCase> {};

TEST_P(Stranded, PiecesAboveACoveredFloorComeDownIntoReachWithinSeconds) {
    const StrandedCase& c = GetParam();
    CoverTheFloor(300);
    const float top = depth().currentY;
    std::vector<Resource*> stranded;
    for (int i = 0; i < 5; ++i) {
        Resource& piece = LyingAt({-1.0f + 0.6f * static_cast<float>(i), top + c.layersUp * h(), 0.5f});
        if (c.waiting) {
            piece.isWaiting = true;
            piece.gameObject().GetComponent<engine::BoxCollider>()->SetEnabled(false);
            piece.Mesh()->SetEnabled(false);
        }
        stranded.push_back(&piece);
    }
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    for (Resource* piece : stranded) {
        // Back in physics if the floor has room, otherwise waiting on it: the minecart takes it either way.
        const engine::Vector3 p = piece->transform().position();
        EXPECT_NEAR(p.y, top, 0.5f) << "on the floor, or on the pieces lying on it";
        EXPECT_GT(p.x, Resource::kDropMin);
        EXPECT_LT(p.x, Resource::kDropMax);
        const std::vector<Resource*> near = pieces().GetResources(p);
        EXPECT_NE(std::find(near.begin(), near.end(), piece), near.end()) << "within the cart's reach";
    }
    EXPECT_EQ(pieces().resources.size(), 305u) << "none lost";

    // Taken by the minecart as a lying piece is: in view again, carried with its box off (it would shove the
    // heap it is lifted through), and ready to fly again once back in its pool.
    Resource& taken = *stranded.back();
    const auto* box = taken.gameObject().GetComponent<engine::BoxCollider>();
    taken.Reserve();
    EXPECT_FALSE(taken.isWaiting);
    EXPECT_TRUE(taken.Mesh()->IsActiveAndEnabled());
    EXPECT_FALSE(box->enabled());
    pieces().RemoveResource(&taken);
    taken.ReturnToPool();
    EXPECT_TRUE(box->enabled());
}

INSTANTIATE_TEST_SUITE_P(Ledges, Stranded,
                         ::testing::Values(StrandedCase{"TwoLayersUp", 2.0f, false},
                                           StrandedCase{"FortyLayersUp", 40.0f, false},
                                           StrandedCase{"FortyLayersUpWaiting", 40.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save of such a mine: the pieces saved on the floor lie there again, the ones saved far above (at the
// level of a floor dug long ago) come down, all within seconds.
TEST_F(Pieces, PiecesSavedFarAboveACoveredFloorComeDownWithinSecondsOfTheStart) {
    CoverTheFloor(300);
    const float top = depth().currentY;
    for (int i = 0; i < 5; ++i) LyingAt({-1.0f + 0.6f * static_cast<float>(i), top + 40 * h(), 0.5f});
    Restart(/*start=*/false);
    ParkMinecart();  // it would collect them
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    ASSERT_EQ(pieces().resources.size(), 305u);
    int takeable = 0;
    for (Resource* piece : pieces().resources) {
        const engine::Vector3 p = piece->transform().position();
        EXPECT_LT(p.y, top + 1.0f);
        const std::vector<Resource*> near = pieces().GetResources(p);
        if (std::find(near.begin(), near.end(), piece) != near.end()) ++takeable;
    }
    // The floor takes a floor's worth into physics at once, the others in turn as the minecart makes room;
    // the five saved far above are on the floor already.
    EXPECT_GE(takeable, MineResourcesHandler::kFloorCapacity + 5);

    // Two floors are dug away while some still wait for their turn to lie where they were saved: they come
    // down too, as the ones in physics do.
    ASSERT_GT(pieces().restoringCount(), 0u);
    DigFloors(2);
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    for (const Resource* piece : pieces().resources)
        EXPECT_LT(piece->transform().position().y, depth().currentY + 1.0f);
}

// A piece waiting out of physics for its turn to go back is not left hanging above the floor, neither where
// it stopped nor as the floor goes down under it.
TEST_F(Pieces, AWaitingPieceFollowsTheFloorDown) {
    std::vector<Resource*> stranded;
    for (int i = 0; i < 5; ++i)
        stranded.push_back(
            &LyingAt({-1.0f + 0.6f * static_cast<float>(i), depth().currentY + 10 * h(), 0.5f}));
    const auto expectNoneAbove = [&] {
        int waiting = 0;
        for (const Resource* piece : stranded) {
            if (!piece->isWaiting) continue;
            ++waiting;
            EXPECT_LE(piece->transform().position().y, depth().currentY);
        }
        return waiting;
    };
    Frame(0.1f);  // one goes back, four wait their turn
    EXPECT_EQ(expectNoneAbove(), 4);
    TakeFloors(3);
    Frame(0.1f);
    EXPECT_GE(expectNoneAbove(), 3);
}

}  // namespace
