/*
 * Checks how the mine's waiting cells become floors, on a mine freshly built with 500 waiting
 * cells in layers of 25. No floor is in place until the first request, so most tests start with
 * GetMineCell, which takes the front 25 cells as the current floor and may generate more, or with
 * GetRandomCellPosition, which takes them without that. Later requests pick a free cell and move
 * on to the next layer once none is left. The tests compare cells by pointer, so each layer is
 * copied from the front of the waiting list before the request that removes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "support/AllocationCounter.h"
#include "support/MineWorld.h"

namespace {

class CellRegistry : public MineWorld {
  protected:
    // The order matters: the mine has to be built before its first 25 cells can be copied, and the
    // listener comes after Build, so floorChanges counts only what a test itself causes.
    void SetUp() override {
        MineWorld::SetUp();
        Build();
        floorLog = MineCellsHandler::OnFloorChange.Subscribe([this] { ++floorChanges; });
        firstLayer.assign(cells().cells.begin(), cells().cells.begin() + 25);
    }
    int floorChanges = 0;
    std::vector<MineCell*> firstLayer;
    // Declared after the counter, so it is destroyed first: the listener, which writes through
    // this, ends while floorChanges still exists.
    engine::Subscription floorLog;
};

TEST_F(CellRegistry, AddingAMinerFirstTakesTheTopLayerInTheShortForm) {
    const engine::Vector3 position = cells().GetRandomCellPosition();
    EXPECT_EQ(cells().currentFloorCells, firstLayer);
    EXPECT_EQ(floorChanges, 1);
    // 500 - 25 = 475 is under the top-up bound of 750, yet no batch follows here; the full form in
    // the next test adds one at the same count.
    EXPECT_EQ(cells().cells.size(), 475u) << "the short form tops nothing up";
    EXPECT_FLOAT_EQ(cells().ForegroundY, -0.85f);
    EXPECT_EQ(generator().foregrounds.size(), 20u) << "and returns no foreground";
    ASSERT_EQ(firstLayer.front()->transform().position().y, -0.85f);
    for (MineCell* cell : firstLayer) {
        EXPECT_EQ(cell->HP, BalanceInspector::Instance().minerDamage) << "the top layer breaks at one hit";
        EXPECT_EQ(cell->Mesh()->material(), Utilities::HighlightedCellMaterial());
    }
    // The pick is random, so the test only asks that the position belongs to one of the layer's
    // cells.
    EXPECT_TRUE(std::any_of(firstLayer.begin(), firstLayer.end(),
                            [&](MineCell* c) { return c->transform().position() == position; }));
    // With a floor in place, a further call only picks a position.
    cells().GetRandomCellPosition();
    EXPECT_EQ(floorChanges, 1);
}

TEST_F(CellRegistry, AskingForACellFirstTakesTheTopLayerInTheFullForm) {
    // Remembered before the request, because taking the floor removes this foreground from the
    // front of the list.
    engine::GameObject* topForeground = generator().foregrounds.front();
    MineCell* cell = cells().GetMineCell({0, 0, 0});
    EXPECT_EQ(cells().currentFloorCells, firstLayer);
    EXPECT_NE(std::find(firstLayer.begin(), firstLayer.end(), cell), firstLayer.end());
    EXPECT_EQ(floorChanges, 1);
    ASSERT_EQ(generator().foregrounds.size(), 39u) << "20 - 1, and 20 of the new batch";
    // Index 19 is the first entry of the new batch: 19 old foregrounds remain at 0 to 18, and the
    // pool hands out first the one that was just returned.
    EXPECT_EQ(generator().foregrounds[19], topForeground)
        << "the topmost foreground went back to its pool, and the new batch took it out again";
    // One layer step of 0.33 below the short form's value: -0.85 - 0.33 = -1.18.
    EXPECT_FLOAT_EQ(cells().ForegroundY, -1.18f);
    for (MineCell* c : firstLayer) EXPECT_EQ(c->HP, BalanceInspector::Instance().baseCellHP);
    EXPECT_EQ(cells().cells.size(), 975u) << "475 < 750: another 500 were generated";
}

TEST_F(CellRegistry, AFloorOfClaimedCellsIsFinishedAlthoughNoneIsDestroyed) {
    cells().GetMineCell({0, 0, 0});
    // Claimed cells stay in the floor's list, so the floor still holds 25 cells here; what ends it
    // is that none of them is free.
    for (MineCell* c : cells().currentFloorCells) c->isUsed = true;
    std::vector<MineCell*> nextLayer(cells().cells.begin(), cells().cells.begin() + 25);
    MineCell* cell = cells().GetMineCell({0, 0, 0});
    EXPECT_EQ(floorChanges, 2);
    EXPECT_EQ(cells().currentFloorCells, nextLayer);
    EXPECT_NE(std::find(nextLayer.begin(), nextLayer.end(), cell), nextLayer.end());
    for (MineCell* c : firstLayer) EXPECT_TRUE(c->isUsed) << "old claims stay with their miners";
}

TEST_F(CellRegistry, AMinerAddedOnADugOutFloorLeavesTheFloorChangeToTheNextRequest) {
    cells().GetMineCell({0, 0, 0});
    // Destruct takes the cell off the current floor, so the loop runs over a copy; walking the
    // live list would skip cells or use invalid iterators.
    for (MineCell* c : std::vector<MineCell*>(cells().currentFloorCells)) c->Destruct();
    ASSERT_EQ(cells().RemainingCells(), 0);
    const std::vector<MineCell*> nextLayer(cells().cells.begin(), cells().cells.begin() + 25);
    const float foreground = cells().ForegroundY;

    const engine::Vector3 position = cells().GetRandomCellPosition();
    EXPECT_TRUE(std::any_of(nextLayer.begin(), nextLayer.end(), [&](MineCell* c) {
        return c->transform().position() == position;
    })) << "the new miner stands on the next layer";
    // Only a position was picked from the waiting layer. The floor was not taken: no event was
    // raised and the current floor is still empty.
    EXPECT_EQ(floorChanges, 1);
    EXPECT_EQ(cells().RemainingCells(), 0);

    // Taken in full by the next request, as without the new miner.
    cells().GetMineCell({0, 0, 0});
    EXPECT_EQ(floorChanges, 2);
    EXPECT_EQ(cells().currentFloorCells, nextLayer);
    // The postponed change lowers the foreground by one full step, here from -1.18 to -1.51, so
    // the new miner's request neither used up the step nor doubled it.
    EXPECT_FLOAT_EQ(cells().ForegroundY, foreground - 0.33f);
}

TEST_F(CellRegistry, AFloorWithOneFreeCellIsNotFinished) {
    cells().GetMineCell({0, 0, 0});
    for (MineCell* c : cells().currentFloorCells) c->isUsed = true;
    firstLayer[17]->isUsed = false;
    // The query lies far outside the mine to show that distance does not matter when a single cell
    // is free.
    EXPECT_EQ(cells().GetMineCell({50, 50, 50}), firstLayer[17]);
    EXPECT_EQ(floorChanges, 1);
}

// Where the query stands and which floor cells are where (all others far away); the earlier floor index
// wins a tie.
struct NearestCase {
    const char* name;
    engine::Vector3 query;
    int claimed;  // floor index claimed before the query, or -1
    int expected;
};

// How the test log names the case.
void PrintTo(const NearestCase& c, std::ostream* os) {
    *os << c.name;
}

class Nearest : public CellRegistry, public ::testing::WithParamInterface<NearestCase> {};

// The 22 cells moved to (100, 100, 100) can't win, which leaves indices 3, 7 and 12. From the
// origin 3 and 7 are both 1 away and 12 is 2 away, so 3 wins the tie. From (0, 0, 0.9) cell 3 is
// only 0.1 away but claimed, so 7 wins at 1.9 against about 2.19 for 12.
TEST_P(Nearest, TheNearestFreeCellWinsAndTiesKeepTheEarlierOne) {
    const NearestCase& c = GetParam();
    cells().GetMineCell({0, 0, 0});
    std::vector<MineCell*>& floor = cells().currentFloorCells;
    for (MineCell* cell : floor) cell->transform().SetPosition({100, 100, 100});
    floor[3]->transform().SetPosition({0, 0, 1});
    floor[7]->transform().SetPosition({0, 0, -1});
    floor[12]->transform().SetPosition({2, 0, 0});
    if (c.claimed >= 0) floor[static_cast<std::size_t>(c.claimed)]->isUsed = true;
    EXPECT_EQ(cells().GetMineCell(c.query), floor[static_cast<std::size_t>(c.expected)]);
}

// The case name becomes part of the test's name, so each one must be unique and consist of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, Nearest,
                         ::testing::Values(NearestCase{"Tie", {0, 0, 0}, -1, 3},
                                           NearestCase{"TieFromAbove", {0, 5, 0}, -1, 3},
                                           NearestCase{"Closer", {0, 0, -0.5f}, -1, 7},
                                           NearestCase{"ClaimedIsSkipped", {0, 0, 0.9f}, 3, 7},
                                           NearestCase{"AnotherIsNearer", {1.5f, 0, 0}, -1, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellRegistry, BelowSevenHundredFiftyWaitingCellsAFloorChangeAddsABatch) {
    // 500 fresh; the first request leaves 475 and tops up to 975; then 25 fewer per floor until a floor
    // leaves fewer than 750: exactly 750 is enough.
    std::vector<std::size_t> waiting;
    // The tenth floor leaves exactly 750 and adds nothing; the eleventh leaves 725, so a batch
    // brings it to 1225, and the twelfth leaves 1200.
    for (int i = 0; i < 12; ++i) {
        TakeFloors(1);
        waiting.push_back(cells().cells.size());
    }
    EXPECT_EQ(waiting,
              (std::vector<std::size_t>{975, 950, 925, 900, 875, 850, 825, 800, 775, 750, 1225, 1200}));
    EXPECT_EQ(floorChanges, 12);
}

TEST_F(CellRegistry, TheSaveListHoldsTheFloorFirstThenTheUnclaimedWaitingCells) {
    cells().GetMineCell({0, 0, 0});
    // 22 cells of the floor are dug out; of the 3 left, one is claimed.
    std::vector<MineCell*> floor = cells().currentFloorCells;
    for (std::size_t i = 0; i < 22; ++i) floor[i]->Destruct();
    ASSERT_EQ(cells().RemainingCells(), 3);
    // A claimed floor cell is saved all the same: the loop below expects this one as saved[1].
    floor[23]->isUsed = true;
    cells().cells[40]->isUsed = true;  // a claimed waiting cell is not saved

    const std::vector<MineCellData> saved = cells().GetSellsToSave();
    ASSERT_EQ(saved.size(), 3u + 975u - 1u);
    for (std::size_t i = 0; i < 3; ++i) {
        const engine::Vector3 p = floor[22 + i]->transform().localPosition();
        EXPECT_EQ(saved[i], (MineCellData{p.x, p.y, p.z, floor[22 + i]->poolTag}));
    }
    const engine::Vector3 w = cells().cells[0]->transform().localPosition();
    EXPECT_EQ(saved[3], (MineCellData{w.x, w.y, w.z, PoolTag::RoundedCell}));
    const engine::Vector3 after = cells().cells[41]->transform().localPosition();
    // The floor's 3 cells shift every waiting cell by 3, and leaving out the claimed cell 40 moves
    // cell 41 up by one, to 3 + 40 = 43.
    EXPECT_EQ(saved[3 + 40], (MineCellData{after.x, after.y, after.z, cells().cells[41]->poolTag}));
}

TEST_F(CellRegistry, AClaimGivenBackJoinsTheFloorOnlyOnce) {
    cells().GetMineCell({0, 0, 0});
    MineCell* cell = cells().currentFloorCells[4];
    // The cell never left the floor, so adding it again must not list it twice; otherwise it would
    // be counted as a 26th cell.
    cells().AddMineCell(cell);
    EXPECT_EQ(cells().RemainingCells(), 25);

    // A claim kept across a floor change and given back afterwards joins the new floor.
    cell->isUsed = true;
    TakeFloors(1);
    ASSERT_EQ(cells().RemainingCells(), 25);
    cell->isUsed = false;
    cells().AddMineCell(cell);
    // A floor may thus hold more than a layer's 25 cells; the returned one is appended at the end.
    EXPECT_EQ(cells().RemainingCells(), 26);
    EXPECT_EQ(cells().currentFloorCells.back(), cell);
}

TEST_F(CellRegistry, KeyGGeneratesOneMoreBatch) {
    scene().input().FeedKeyDown(engine::Key::G);
    Frame();
    // WaitingCount also includes the cells that wait only as numbers: 500 built by the fixture and
    // 500 from the key.
    EXPECT_EQ(cells().WaitingCount(), 1000u);
    EXPECT_EQ(floorChanges, 0);
    Frame();
    EXPECT_EQ(cells().WaitingCount(), 1000u) << "once per press";
}

// A press of the key adds a batch that waits as numbers: no scene object, no collider, no allocation. The key
// stops, with one warning, where a mine's waiting cells would pass its bound, and adds again once the crew
// dug below.
TEST_F(CellRegistry, KeyGPressesCostNoObjectsAndStopAtTheirBound) {
    engine::LogCapture log;
    Frame();
    const std::size_t built = cells().cells.size();
    const std::size_t objects = scene().objectCount();
    const int colliders = scene().physics().counts().colliders;
    const auto press = [&] {
        scene().input().FeedKeyDown(engine::Key::G);
        Frame();
    };
    constexpr std::size_t kBatch = 500;
    // The whole batches that fit under the bound; the integer division drops a remainder too small
    // for another one.
    const std::size_t accepted = (MineCellsHandler::kKeyMostWaitingCells - built) / kBatch;
    // Ten presses beyond the last accepted one show that refusals change nothing and don't repeat
    // the warning.
    for (std::size_t i = 1; i <= accepted + 10; ++i) {
        {
            AllocationCounter allocations;
            press();
            // Zero allocations are demanded only of the accepted presses after the first. The
            // first serves as warm-up, and a refused one may log the warning.
            if (i > 1 && i <= accepted) {
                ASSERT_EQ(allocations.count(), 0u) << "press " << i;
            }
        }
        ASSERT_EQ(cells().WaitingCount(), built + kBatch * std::min(i, accepted)) << "press " << i;
        ASSERT_EQ(cells().cells.size(), built) << "press " << i;
        ASSERT_EQ(scene().objectCount(), objects) << "press " << i;
        ASSERT_EQ(scene().physics().counts().colliders, colliders) << "press " << i;
    }
    EXPECT_LE(cells().WaitingCount(), MineCellsHandler::kKeyMostWaitingCells);
    const std::vector<std::string> warnings = log.Messages(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << "one line when the key stops, not one per refused press";
    // rfind with start position 0 returns 0 only if the message begins with this text.
    EXPECT_EQ(warnings[0].rfind("G adds no more layers", 0), 0u) << warnings[0];

    // Digging builds the waiting layers a batch at a time: the built cells stay few. The key adds again
    // once a whole batch fits.
    const std::size_t full = cells().WaitingCount();
    // 19 floors free 19 * 25 = 475 places, too few for a batch of 500, and the twentieth makes it
    // 500. This works only while the refused presses had left fewer than 25 places under the
    // bound, so keep that in mind when changing the bound or the layer size.
    TakeFloors(19);
    Frame();
    // A top-up starts only below kTopUpBelow and adds one batch, so the built cells stay under the
    // sum of the two.
    EXPECT_LT(cells().cells.size(), MineCellsHandler::kTopUpBelow + kBatch);
    press();
    EXPECT_EQ(cells().WaitingCount(), full - 19 * 25) << "a batch does not fit yet";
    TakeFloors(1);
    press();
    EXPECT_EQ(cells().WaitingCount(), full - 20 * 25 + kBatch) << "now it does";
    // The press refused after the 19 floors logged no second warning.
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning).size(), 1u);
}

}  // namespace
