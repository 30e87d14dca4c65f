#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/EventManager.h"
#include "economy/MoneyHandler.h"
#include "support/CrewWorld.h"

namespace {
using engine::ObjectRef;
using engine::Vector3;

using MinerRoster = CrewWorld;

bool IsFloorCellPosition(MineCellsHandler& cells, Vector3 p) {
    return std::any_of(cells.currentFloorCells.begin(), cells.currentFloorCells.end(),
                       [p](const MineCell* c) { return c->transform().position() == p; });
}

TEST_F(MinerRoster, ANewGameStartsWithOneMinerOnACellOfTheFirstFloor) {
    WithCrew();
    Build();
    Frame();
    ASSERT_EQ(roster().miners.size(), 1u);
    Miner& miner = *roster().miners[0];
    EXPECT_EQ(miner.level, 0);
    EXPECT_EQ(cells().RemainingCells(), 25) << "hiring took the first floor";
    EXPECT_TRUE(IsFloorCellPosition(cells(), miner.startPosition)) << "hired exactly on a cell";
    ASSERT_NE(miner.currentCell, nullptr);
    EXPECT_EQ(miner.currentCell->transform().position(), miner.startPosition) << "and claimed that cell";
    EXPECT_EQ(miner.power, BalanceInspector::Instance().minerDamage);
    EXPECT_EQ(record().minersCount, 1);
}

// Restored miners come in their saved order, each on a cell of the floor, and nobody is hired.
TEST_F(MinerRoster, ARestoredCrewComesBackInOrderOnCellsOfTheFloor) {
    StartWithCrew({0, 2, 2});
    EXPECT_TRUE(roster().isLoaded);
    ASSERT_EQ(Levels(), (std::vector<int>{0, 2, 2}));
    for (const auto& miner : roster().miners)
        EXPECT_TRUE(IsFloorCellPosition(cells(), miner->transform().position()));
    const MinerLook look(*roster().miners[1]);
    EXPECT_EQ(look.pickaxes, std::vector<int>{2});
    Frame();
    Frame();
    EXPECT_EQ(roster().miners.size(), 3u) << "no first miner for a restored game";
}

// The file a new game writes at once holds no miners: a game killed before it saved again must not come
// back without anyone to dig.
TEST_F(MinerRoster, ASavedEmptyCrewStartsWithOneMinerAsANewGameDoes) {
    WithCrew();
    Build(/*start=*/false);  // the fresh start writes its save before the start steps hire
    StartOver();
    Frame();
    ASSERT_EQ(roster().miners.size(), 1u);
    EXPECT_EQ(roster().miners[0]->level, 0);
    EXPECT_EQ(record().minersCount, 1);
    EXPECT_EQ(scene().ActiveComponents<Miner>().size(), 1u);
}

// Which two miners a merge takes: the first two of the lowest level held twice, the first one staying.
struct MergeCase {
    const char* name;
    std::vector<int> levels;
    bool possible;
    int keeper, consumed;  // roster positions, counted from 0
};

class MergeChoice : public CrewWorld, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeChoice, TakesTheFirstTwoOfTheLowestMergeableLevel) {
    const MergeCase& c = GetParam();
    StartWithCrew(c.levels);
    Frame();
    ASSERT_EQ(Levels(), c.levels);
    EXPECT_EQ(roster().CanMerge(), c.possible);
    const std::vector<ObjectRef<Miner>> before = roster().miners;
    int raised = 0;
    const engine::Subscription mergeLog = MinersController::MergeActivity.Subscribe([&](bool) { ++raised; });

    roster().MergeMiners();
    if (!c.possible) {
        EXPECT_EQ(roster().miners, before) << "nothing happens";
        for (const auto& miner : before) EXPECT_NE(miner->currentState, MinerState::RUNTOMERGE);
        return;
    }
    std::vector<ObjectRef<Miner>> rest = before;
    rest.erase(rest.begin() + std::max(c.keeper, c.consumed));
    rest.erase(rest.begin() + std::min(c.keeper, c.consumed));
    EXPECT_EQ(roster().miners, rest) << "both leave the roster for the run";
    Miner& keeper = *before[static_cast<std::size_t>(c.keeper)];
    const ObjectRef<Miner> consumed = before[static_cast<std::size_t>(c.consumed)];
    const int level = keeper.level;
    EXPECT_EQ(keeper.currentState, MinerState::RUNTOMERGE);
    EXPECT_TRUE(keeper.isUpgraded);
    EXPECT_EQ(consumed->currentState, MinerState::RUNTOMERGE);
    EXPECT_FALSE(consumed->isUpgraded);

    for (int i = 0; i < 62; ++i) Frame();
    EXPECT_FALSE(consumed) << "the consumed miner is gone";
    rest.push_back(keeper);
    EXPECT_EQ(roster().miners, rest) << "the keeper joins again at the end";
    EXPECT_EQ(keeper.level, level + 1);
    EXPECT_EQ(raised, 1) << "its return re-checks the merge";
}

const MergeCase kMergeCases[] = {
    {"LevelTwoTwice", {0, 2, 2}, true, 1, 2},
    {"TwoOfTheTopLevel", {5, 5}, false, -1, -1},
    {"TopLevelDoesNotBlockOthers", {5, 5, 1, 1}, true, 2, 3},
    {"LowestLevelFirst", {0, 1, 0, 1}, true, 0, 2},
    {"NoLevelTwice", {0, 1, 2, 3}, false, -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Rosters, MergeChoice, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While two miners run, a second merge can only use others; the roster is two short until the run ends.
TEST_F(MinerRoster, ASecondMergeDuringARunUsesOtherMiners) {
    StartWithCrew({1, 1, 1, 1, 0});
    Frame();
    roster().MergeMiners();
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 0}));
    roster().MergeMiners();
    EXPECT_EQ(Levels(), (std::vector<int>{0}));
    EXPECT_FALSE(roster().CanMerge());
    for (int i = 0; i < 62; ++i) Frame();
    EXPECT_EQ(Levels(), (std::vector<int>{0, 2, 2}));
    EXPECT_TRUE(roster().CanMerge()) << "the two keepers meet again at level 2";
}

// The A key hires for free until the roster is over the limit: 7 miners with a limit of 6.
TEST_F(MinerRoster, TheAKeyHiresForFreeUpToOnePastTheLimit) {
    WithCrew();
    Build();
    ASSERT_EQ(BalanceInspector::Instance().maxMinersCount, 6);
    const std::int32_t money = MoneyHandler::CurrentMoney();
    int announcements = 0;
    const engine::Subscription priceLog =
        EventManager::UpdatePrice.Subscribe([&](UpgradeButtonType, float) { ++announcements; });
    for (int i = 0; i < 10; ++i) {
        scene().input().FeedKeyDown(engine::Key::A);
        Frame();
    }
    EXPECT_EQ(roster().miners.size(), 7u);
    EXPECT_EQ(scene().ActiveComponents<Miner>().size(), 7u);
    EXPECT_EQ(record().minersCount, 1);
    EXPECT_EQ(record().addMinerLevel, 1);
    EXPECT_EQ(MoneyHandler::CurrentMoney(), money);
    EXPECT_EQ(announcements, 0);
    for (const auto& miner : roster().miners) EXPECT_EQ(miner->level, 0);
    roster().AddMiner();
    EXPECT_EQ(roster().miners.size(), 7u);
}

// A save with more miners than the roster can ever hold is played as saved; hiring then does nothing.
TEST_F(MinerRoster, ACrewOverTheLimitIsRestoredWholeAndHiresNobody) {
    StartWithCrew({0, 0, 0, 0, 0, 0, 0, 0, 5});
    Frame();
    EXPECT_EQ(roster().miners.size(), 9u);
    roster().AddMiner();
    scene().input().FeedKeyDown(engine::Key::A);
    Frame();
    EXPECT_EQ(roster().miners.size(), 9u);
    for (int i = 0; i < 600; ++i) Frame();  // nine miners dig a floor of 25
    EXPECT_GT(roster().cellsBroken, 0);
    Restart();
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 5}));
}

// A save during the one-second run keeps the keeper at its new level and leaves out the miner it consumed:
// the restored crew is the one the player paid for, and the record's miner count agrees with it.
TEST_F(MinerRoster, ASaveDuringAMergeRunKeepsTheMergedMinerAtItsNewLevel) {
    StartWithCrew({3, 0, 0});
    Frame();
    // As the upgrade panel buys a merge: the roster merges, then the record counts it.
    roster().MergeMiners();
    progress().UpgradeLevel(UpgradeButtonType::MERGE);
    EXPECT_EQ(record().minersCount, 2);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(Levels(), (std::vector<int>{3}));
    ASSERT_TRUE(progress().Save());
    EXPECT_EQ(SaveManager::Load()->levels[0].miners, (std::vector<MinerData>{MinerData(3), MinerData(1)}));

    Restart();  // quitting mid-run saves the same
    ASSERT_EQ(Levels(), (std::vector<int>{3, 1}));
    EXPECT_EQ(record().minersCount, 2);
    const MinerLook look(*roster().miners[1]);
    EXPECT_EQ(look.pickaxes, std::vector<int>{1});
    EXPECT_EQ(look.models, std::vector<int>{0});
}

TEST_F(MinerRoster, ASaveAfterTheRunHasTheSameCrew) {
    StartWithCrew({3, 0, 0});
    Frame();
    roster().MergeMiners();
    for (int i = 0; i < 62; ++i) Frame();
    Restart();
    EXPECT_EQ(Levels(), (std::vector<int>{3, 1}));
}

}  // namespace
