#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "mine/MineResourcesHandler.h"
#include "support/AllocationCounter.h"
#include "support/MineWorld.h"
#include "support/PiecesWorld.h"

// Pieces out of the mine or stranded above its floor: back on the floor and within the minecart's reach,
// nothing lost.

namespace {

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
