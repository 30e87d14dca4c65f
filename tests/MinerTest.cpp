#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "miners/MinerListener.h"
#include "support/CrewWorld.h"

namespace {
using engine::Vector3;

using MinerBehaviour = CrewWorld;

void ExpectNear(Vector3 actual, Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// A miner standing exactly on a free floor cell claims that very cell and steps beside it, into the grid.
TEST_F(MinerBehaviour, OnItsOwnCellAMinerStepsBesideItTowardsTheGridsMiddle) {
    struct Case {
        float x, z;            // the cell
        float standX, standZ;  // where the miner stands to dig it
    };
    const Case cases[] = {
        {0.3f, 0.3f, 1.3f, 0.3f},    // inside: one step along x
        {-1.9f, 0.3f, -0.9f, 0.3f},  // low x edge
        {2.5f, 2.5f, 1.5f, 1.5f},    // corner of both high edges
        {-1.9f, 2.5f, -0.9f, 1.5f},  // corner of low x and high z
        {0.3f, -1.9f, 0.3f, -0.9f},  // low z edge
        {2.5f, -1.9f, 1.5f, -0.9f},  // corner of high x and low z
        {2.5f, 1.4f, 1.5f, 1.4f},    // high x edge
        {-0.8f, 2.5f, -0.8f, 1.5f},  // high z edge
        {1.4f, -0.8f, 2.4f, -0.8f},  // inside, next to an edge
    };
    BuildWithFloor();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cell " << c.x << ", " << c.z);
        MineCell* cell = FloorCell(c.x, c.z);
        ASSERT_NE(cell, nullptr);
        const Vector3 at = cell->transform().position();
        Miner& miner = Place(at);
        Frame();
        ASSERT_EQ(miner.currentCell, cell);
        EXPECT_EQ(miner.currentState, MinerState::MOVETOCELL);
        EXPECT_TRUE(cell->isUsed);
        EXPECT_EQ(cell->currentMiner.get(), &miner);
        // The neighbour under the stand point is there: the ground ray leaves the height at the cell's top.
        ExpectNear(miner.movePosition, {c.standX, at.y + h(), c.standZ}, "stand point");
        ExpectNear(miner.startPosition, at, "the walk starts where the miner stood");
        // Let it go again for the next case.
        miner.StartMerge({0, 0, 0}, false);
        scene().Destroy(miner.gameObject());
        Frame();
        EXPECT_FALSE(cell->isUsed);
    }
}

// Coming from elsewhere the stand point is one unit short of the cell on x and on z, on the miner's side;
// then the downward ray puts it on whatever lies under it.
TEST_F(MinerBehaviour, TheStandPointIsOneShortOnEachAxisAndStandsOnWhatIsBelow) {
    BuildWithFloor();
    const float c = FloorCell(0.3f, 0.3f)->transform().position().y;
    Miner& miner = Place({0, 0, 0});
    // Over the floor cell at (0.3, 0.3), which is there.
    miner.CalculateMovePosition({1.1f, c, -1.1f});
    ExpectNear(miner.movePosition, {0.1f, c + h(), -0.1f}, "from the origin");
    // From the other side, and straight along one axis (a zero sign moves nothing on that axis).
    miner.transform().SetPosition({3.0f, 5.0f, -3.0f});
    miner.CalculateMovePosition({1.4f, c, -0.8f});
    ExpectNear(miner.movePosition, {2.4f, c + h(), -1.8f}, "from the far corner");
    miner.transform().SetPosition({0.3f, 0.0f, 2.0f});
    miner.CalculateMovePosition({0.3f, c, -0.8f});
    ExpectNear(miner.movePosition, {0.3f, c + h(), 0.2f}, "along z");

    // The cell under the stand point was dug: the miner stands one layer down, on the next layer's top.
    miner.transform().SetPosition({0, 0, 0});
    FloorCell(0.3f, 0.3f)->Destruct();
    Frame();
    miner.CalculateMovePosition({1.1f, c, -1.1f});
    ExpectNear(miner.movePosition, {0.1f, c, -0.1f}, "over a dug cell");

    // Ground whose own origin lies within 1.5 of the ray's start leaves the height as it was.
    engine::GameObject& ledge = scene().CreateGameObject("ledge");
    ledge.SetLayer(mine_scene::kCellsLayer);
    ledge.transform().SetPosition({0.1f, c + h() + 0.2f, -0.1f});
    ledge.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.1f, 0.3f});
    miner.CalculateMovePosition({1.1f, c, -1.1f});
    ExpectNear(miner.movePosition, {0.1f, c + h(), -0.1f}, "over a near ledge");
    // Only the ground layers count.
    ledge.SetLayer(mine_scene::kResourcesLayer);
    miner.CalculateMovePosition({1.1f, c, -1.1f});
    ExpectNear(miner.movePosition, {0.1f, c, -0.1f}, "a ledge off the ground layers");

    // Off the mine nothing is hit: the stand point stays a layer above the cell.
    miner.transform().SetPosition({30, 0, 30});
    miner.CalculateMovePosition({20, c, 20});
    ExpectNear(miner.movePosition, {21, c + h(), 21}, "over nothing");
}

// With a swing of 1 s and 4 hit points: hits 0.69862 s after arrival and every second after, the break at
// the end of the fourth swing; the swing's pose strikes with each hit.
TEST_F(MinerBehaviour, FourHitPointsTakeFourSwingsWithTheHitsAt0_69862PlusK) {
    BuildWithFloor();
    ParkMinecart();  // every piece thrown stays loose, to be counted
    speeds().minerDiggingTime = 1.0f;
    MineCell* cell = FloorCell(0.3f, 0.3f);
    Miner& miner = Place(cell->transform().position());
    Frame();
    ASSERT_EQ(miner.currentCell, cell);
    cell->HP = 4;
    ASSERT_TRUE(FramesUntil([&] { return miner.currentState == MinerState::DIG; }));
    EXPECT_TRUE(miner.animator->GetBool("Dig"));
    ExpectNear(miner.transform().position(), miner.movePosition, "arrived");
    EXPECT_EQ(miner.transform().rotation(), miner.rotation);

    const float dt = 0.002f;
    const std::size_t piecesBefore = pieces().resources.size();
    std::vector<double> hits;
    double t = 0, broke = -1;
    int hp = cell->HP;
    while (broke < 0 && t < 6) {
        Frame(dt);
        t += dt;
        if (cell->HP != hp) {
            hp = cell->HP;
            hits.push_back(t);
            // The animator follows the swing's clock: the pickaxe is at its strike.
            EXPECT_NEAR(miner.animator->GetCyclePhase(), miner.elapsedTime / miner.diggingTime, 1e-4f);
            EXPECT_GE(miner.animator->GetCyclePhase(), Miner::kHitFraction);
        }
        if (cell->isDestroyed) broke = t;
    }
    ASSERT_EQ(hits.size(), 4u);
    for (std::size_t k = 0; k < hits.size(); ++k) {
        // Each swing ends in the first frame at or past its end, and the time beyond it is dropped.
        EXPECT_NEAR(hits[k], Miner::kHitFraction + static_cast<double>(k),
                    dt * static_cast<double>(k + 1) + 1e-4)
            << "hit " << k;
    }
    EXPECT_NEAR(broke, 4.0, 4 * dt + 1e-4);
    EXPECT_EQ(pieces().resources.size() - piecesBefore, 4u) << "one piece per hit at level 0";
    EXPECT_EQ(roster().hits, 4);
    EXPECT_EQ(roster().cellsBroken, 1);
    EXPECT_EQ(miner.currentCell, nullptr);
    EXPECT_EQ(miner.currentState, MinerState::SEARCH);
    EXPECT_FALSE(miner.animator->GetBool("Dig"));
    EXPECT_EQ(FloorCell(0.3f, 0.3f), nullptr) << "off the floor";
}

// What a miner told its listener.
struct MinerReports : MinerListener {
    int hits = 0;
    int cellsBroken = 0;
    std::vector<Miner*> backFromMerge;
    void OnMinerHit() override { ++hits; }
    void OnMinerBrokeCell() override { ++cellsBroken; }
    void OnMergeRunEnded(Miner& keeper) override { backFromMerge.push_back(&keeper); }
};

// A miner tells its hits, its broken cells and the end of its merge run to its own listener, and to no
// roster it was not given: the roster hears only the miners it hired.
TEST_F(MinerBehaviour, AMinerReportsToItsListenerAlone) {
    BuildWithFloor();
    MineCell* cell = FloorCell(0.3f, 0.3f);
    Miner& miner = Place(cell->transform().position());
    MinerReports reports;
    miner.listener = &reports;
    Frame();
    ASSERT_EQ(miner.currentCell, cell);
    cell->HP = 2;
    ASSERT_TRUE(FramesUntil([&] { return cell->isDestroyed; }));
    EXPECT_EQ(reports.hits, 2);
    EXPECT_EQ(reports.cellsBroken, 1);

    miner.StartMerge({0, 0, 0}, /*upgraded=*/true);
    ASSERT_TRUE(FramesUntil([&] { return !reports.backFromMerge.empty(); }));
    EXPECT_EQ(reports.backFromMerge, std::vector<Miner*>{&miner});
    EXPECT_EQ(miner.level, 1) << "one level up when it reports";
    EXPECT_EQ(roster().hits, 0);
    EXPECT_EQ(roster().cellsBroken, 0);
    EXPECT_TRUE(roster().miners.empty()) << "the keeper joined nobody's crew";
    miner.listener = nullptr;
}

// One long frame lands the hit and ends the swing; a cell whose hit points run out breaks in that frame.
TEST_F(MinerBehaviour, OneLongFrameHitsAndEndsTheSwing) {
    BuildWithFloor();
    MineCell* cell = FloorCell(-0.8f, 1.4f);
    Miner& miner = Place(cell->transform().position());
    Frame();
    cell->HP = 2;
    ASSERT_TRUE(FramesUntil([&] { return miner.currentState == MinerState::DIG; }));
    Frame(speeds().minerDiggingTime * 1.5f);
    EXPECT_EQ(cell->HP, 1);
    EXPECT_TRUE(miner.isAttackCell) << "the next swing's hit is still to come";
    EXPECT_EQ(miner.elapsedTime, 0.0f) << "the rest of the long frame is dropped";
    EXPECT_TRUE(miner.animator->IsInState("Mine4"));
    Frame(speeds().minerDiggingTime * 3.0f);
    EXPECT_TRUE(cell->isDestroyed);
    EXPECT_EQ(miner.currentState, MinerState::SEARCH);
}

// A merge between the last hit and the end of its swing breaks the cell at once; one earlier in the swing
// gives the cell back, intact and free for another miner.
class MergeDuringASwing : public CrewWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(MergeDuringASwing, BreaksACellWhoseLastHitLandedAndGivesBackOneThatHasHitPoints) {
    const bool afterTheLastHit = GetParam();
    BuildWithFloor();
    MineCell* cell = FloorCell(0.3f, 0.3f);
    Miner& digger = Hire(cell->transform().position());
    Frame();
    ASSERT_EQ(digger.currentCell, cell);
    cell->HP = 1;
    ASSERT_TRUE(FramesUntil([&] { return digger.currentState == MinerState::DIG; }));
    if (afterTheLastHit) {
        ASSERT_TRUE(FramesUntil([&] { return cell->HP <= 0; }));
        ASSERT_FALSE(cell->isDestroyed) << "the swing has not ended";
    } else {
        Frame();
        ASSERT_EQ(cell->HP, 1);
    }
    Hire({2.5f, 0, -1.9f});  // a second miner of level 0, still searching
    roster().MergeMiners();
    EXPECT_EQ(digger.currentState, MinerState::RUNTOMERGE);
    EXPECT_TRUE(digger.isUpgraded) << "first in the roster";
    EXPECT_EQ(digger.currentCell, nullptr);
    EXPECT_FALSE(digger.animator->GetBool("Dig"));
    const auto& floor = cells().currentFloorCells;
    const auto listed = std::count(floor.begin(), floor.end(), cell);
    if (afterTheLastHit) {
        EXPECT_TRUE(cell->isDestroyed);
        EXPECT_EQ(listed, 0);
        EXPECT_EQ(roster().cellsBroken, 1);
    } else {
        EXPECT_FALSE(cell->isDestroyed);
        EXPECT_FALSE(cell->isUsed);
        EXPECT_FALSE(cell->currentMiner);
        EXPECT_EQ(cell->HP, 1);
        EXPECT_EQ(listed, 1) << "on the floor once";
        EXPECT_EQ(roster().cellsBroken, 0);
        // Another miner standing on it claims it.
        Miner& other = Place(cell->transform().position());
        Frame();
        EXPECT_EQ(other.currentCell, cell);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, MergeDuringASwing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterTheLastHit" : "BeforeIt"; });

// Halfway through a 1 s walk the boost shortens the walk to 0.6 s: the way done jumps to elapsed / 0.6.
TEST_F(MinerBehaviour, ABoostHalfwayThroughAWalkChangesTheRestOfItAtOnce) {
    BuildWithFloor();
    ASSERT_EQ(speeds().minerMoveTime, 1.0f);
    ASSERT_EQ(speeds().minerMoveTimeBoosted, 0.6f);
    MineCell* cell = FloorCell(0.3f, 0.3f);
    Miner& miner = Place(cell->transform().position());
    Frame();
    auto wayDone = [&] {
        const Vector3 d = miner.movePosition - miner.startPosition;
        return Dot(miner.transform().position() - miner.startPosition, d) / d.SqrMagnitude();
    };
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(miner.elapsedTime, 0.5f, 1e-4f);
    EXPECT_NEAR(wayDone(), 0.5f, 1e-4f);
    EXPECT_NEAR(miner.animator->speed, speeds().animationSpeed / 1.0f, 1e-5f);

    scene().input().FeedPointerUp({100, 100});
    Frame();                                  // the tap starts the boost
    if (miner.movementTime != 0.6f) Frame();  // when the miner stepped before the tap was noticed
    ASSERT_EQ(miner.movementTime, 0.6f);
    EXPECT_NEAR(wayDone(), miner.elapsedTime / 0.6f, 1e-4f);
    EXPECT_GT(wayDone(), 0.84f);
    EXPECT_NEAR(miner.animator->speed, speeds().animationSpeedBoosted / 0.6f, 1e-5f);
    ASSERT_TRUE(FramesUntil([&] { return miner.currentState == MinerState::DIG; }));
    EXPECT_NEAR(miner.elapsedTime, 0.0f, 1e-6f);
    ExpectNear(miner.transform().position(), miner.movePosition, "arrived");
}

// The miner turns towards its cell in the first third of the walk, level with the ground.
TEST_F(MinerBehaviour, TheTurnIsDoneAfterAThirdOfTheWalk) {
    BuildWithFloor();
    MineCell* cell = FloorCell(2.5f, 2.5f);
    Miner& miner = Place({2.0f, cell->transform().position().y, 2.0f});
    miner.transform().SetRotation(engine::Quaternion::Euler(0, 200, 0));  // facing away
    Frame();
    ASSERT_EQ(miner.currentCell, cell);
    EXPECT_EQ(miner.lookPos.y, 0.0f);
    const Vector3 toCell = cell->transform().position() - miner.transform().position();
    EXPECT_NEAR(Dot(miner.rotation * Vector3::forward(), Vector3{toCell.x, 0, toCell.z}.Normalized()), 1.0f,
                1e-4f);
    const float turn = engine::Angle(miner.startRotation, miner.rotation);
    ASSERT_GT(turn, 100.0f);
    for (int i = 0; i < 10; ++i) Frame();  // 1/6 s of a 1 s walk: halfway through the turn
    EXPECT_NEAR(engine::Angle(miner.transform().rotation(), miner.startRotation), turn / 2, 3.0f);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(engine::ApproxEqual(miner.transform().rotation(), miner.rotation, 0.01f));
}

// A miner restored at a level shows that level's pickaxe and model only; levels no save may hold still
// show a pickaxe.
TEST_F(MinerBehaviour, ALoadedLevelShowsItsPickaxeAndItsOwnModel) {
    struct Case {
        int level;
        std::vector<int> pickaxes;
        std::vector<int> models;
        bool gloves;
    };
    const Case cases[] = {
        {0, {0}, {}, false},  {1, {1}, {0}, false}, {2, {2}, {1}, false}, {3, {3}, {2}, false},
        {4, {4}, {3}, false}, {5, {5}, {}, true},   {-3, {0}, {}, false}, {9, {5}, {}, true},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Miner& miner = Place({0, 0, 0});
        miner.LoadLevel(c.level);
        EXPECT_EQ(miner.level, c.level);
        const MinerLook look(miner);
        EXPECT_EQ(look.pickaxes, c.pickaxes);
        EXPECT_EQ(look.models, c.models);
        EXPECT_EQ(look.gloves, c.gloves);
    }
}

// A merged miner keeps the models of the levels it climbed through; at level 5 it shows the last pickaxe
// when there are fewer than six.
TEST_F(MinerBehaviour, AMergeRunEndsOneLevelUpWithTheNextLook) {
    BuildWithFloor();
    Miner& miner = Place({0.3f, 0, 0.3f});
    for (int level = 1; level <= 4; ++level) {
        miner.StartMerge({1.4f, 0, -0.8f}, true);
        ASSERT_TRUE(FramesUntil([&] { return miner.currentState != MinerState::RUNTOMERGE; }));
        EXPECT_EQ(miner.level, level);
        const MinerLook look(miner);
        EXPECT_EQ(look.pickaxes, std::vector<int>{level});
        EXPECT_EQ(look.models.size(), static_cast<std::size_t>(level)) << "every model so far";
        EXPECT_FALSE(look.gloves);
        EXPECT_NEAR(miner.transform().position().x, 1.4f, 1e-5f);
        EXPECT_NEAR(miner.transform().position().y, depth().currentY, 1e-5f) << "on the floor's top";
        EXPECT_EQ(miner.currentState, MinerState::SEARCH);
    }
    for (std::size_t i = 3; i < miner.pickaxes.size(); ++i) miner.pickaxes[i]->SetActive(false);
    miner.pickaxes.resize(3);
    miner.pickaxes[2]->SetActive(true);  // shown for level 4 now
    miner.StartMerge({1.4f, 0, -0.8f}, true);
    ASSERT_TRUE(FramesUntil([&] { return miner.currentState != MinerState::RUNTOMERGE; }));
    EXPECT_EQ(miner.level, 5);
    const MinerLook look(miner);
    EXPECT_EQ(look.pickaxes, std::vector<int>{2});
    EXPECT_TRUE(look.gloves);
    EXPECT_EQ(look.models.size(), 4u);
}

// The run takes one second and ends on the floor at the meeting point; the one that does not level up
// is gone at the end of that frame.
TEST_F(MinerBehaviour, TheConsumedMinerVanishesAtTheMeetingPoint) {
    BuildWithFloor();
    Miner& miner = Place({0.3f, 0, 0.3f});
    engine::ObjectRef<Miner> ref(miner);
    miner.StartMerge({-0.8f, 7, 1.4f}, false);
    ExpectNear(miner.mergePosition, {-0.8f, depth().currentY, 1.4f}, "the floor's height, not the point's");
    for (int i = 0; i < 59; ++i) Frame();
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->IsBeingDestroyed());
    Frame(0.1f);
    EXPECT_FALSE(ref) << "destroyed";
}

}  // namespace
