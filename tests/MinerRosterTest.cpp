#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/EventManager.h"
#include "economy/MoneyHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "progress/UpgradeButton.h"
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

// The first hire takes the first floor in the roster's start step, which may run before the progress
// keeper's: the record must follow that floor change too, not only the later ones.
TEST_F(MinerRoster, TheFirstHiresFloorChangeReachesTheRecord) {
    WithCrew();
    Build();
    ASSERT_EQ(cells().RemainingCells(), 25) << "hiring took the first floor";
    EXPECT_NEAR(depth().currentY, LevelSettings::startCellsY - h(), 1e-5f) << "the depth went one layer down";
    EXPECT_EQ(record().currentY, depth().currentY) << "before any save";
    TakeFloors(1);
    EXPECT_EQ(record().currentY, depth().currentY) << "and the next floor change";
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

// How the test log names the case.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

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

// The A key hires for free up to the limit and counts the miner in the record as a hire does, so that the
// hire price sees the real crew: at six the Hire button says MAX. The wallet and the hire level stay.
TEST_F(MinerRoster, TheAKeyHiresForFreeUpToTheLimitAndCountsTheMinerInTheRecord) {
    WithCrew();
    Build();
    ASSERT_EQ(BalanceInspector::Instance().maxMinersCount, 6);
    objects().wallet->LoadMoney(1000000);
    progress().CastPricesUpgrade();
    int levelUpgrades = 0;
    const engine::Subscription upgradeLog =
        EventManager::OnLevelUpgrade.Subscribe([&](UpgradeButtonType) { ++levelUpgrades; });
    const UpgradeButton& hire =
        *objects().panel.buttons[static_cast<std::size_t>(UpgradeButtonType::ADDMINER)];
    for (int i = 0; i < 8; ++i) {
        scene().input().FeedKeyDown(engine::Key::A);
        Frame();
        const std::size_t crew = std::min<std::size_t>(2 + static_cast<std::size_t>(i), 6);
        ASSERT_EQ(roster().miners.size(), crew) << "press " << i + 1;
        EXPECT_EQ(record().minersCount, static_cast<int>(crew)) << "press " << i + 1;
        EXPECT_EQ(hire.priceText->text() == "MAX", crew == 6) << "press " << i + 1;
        EXPECT_EQ(hire.buttonObject->interactable, crew < 6) << "press " << i + 1;
    }
    EXPECT_EQ(scene().ActiveComponents<Miner>().size(), 6u);
    EXPECT_EQ(record().addMinerLevel, 1);
    EXPECT_EQ(MoneyHandler::CurrentMoney(), 1000000);
    EXPECT_EQ(levelUpgrades, 0) << "no purchase";
    for (const auto& miner : roster().miners) EXPECT_EQ(miner->level, 0);
    EXPECT_FALSE(roster().AddMiner());
    EXPECT_EQ(roster().miners.size(), 6u);
}

// Whatever brought the crew to the limit, a hire click (enabled or not) takes no money and raises no level
// unless a miner really comes.
struct FullCrew {
    const char* name;
    int keyPresses;          // on a fresh game
    std::vector<int> saved;  // or a saved crew ...
    int savedCount;          // ... whose record counts this many
};

const FullCrew kFullCrews[] = {
    {"EightAKeyPresses", 8, {}, 0},
    {"SavedSevenCountedAsOne", 0, {0, 0, 0, 0, 0, 0, 0}, 1},
    {"SavedSixCountedAsFive", 0, {0, 0, 0, 0, 0, 0}, 5},
};

void PrintTo(const FullCrew& crew, std::ostream* out) {
    *out << crew.name;
}

class HireAtTheLimit : public CrewWorld, public ::testing::WithParamInterface<FullCrew> {};

TEST_P(HireAtTheLimit, TakesNoMoneyWithoutHiring) {
    const FullCrew& crew = GetParam();
    if (crew.saved.empty()) {
        WithCrew();
        Build();
    } else {
        StartWithCrew(crew.saved);
        Frame();
        record().minersCount = crew.savedCount;
    }
    for (int i = 0; i < crew.keyPresses; ++i) {
        scene().input().FeedKeyDown(engine::Key::A);
        Frame();
    }
    objects().wallet->LoadMoney(1000000);
    progress().CastPricesUpgrade();
    const std::size_t miners = roster().miners.size();
    const LevelData before = record();
    EventManager::OnUpgradeClick.Raise(UpgradeButtonType::ADDMINER);
    Frame();
    EXPECT_EQ(MoneyHandler::CurrentMoney(), 1000000);
    EXPECT_EQ(roster().miners.size(), miners);
    EXPECT_EQ(record().addMinerLevel, before.addMinerLevel);
    EXPECT_EQ(record().minersCount, before.minersCount);
}

INSTANTIATE_TEST_SUITE_P(Crews, HireAtTheLimit, ::testing::ValuesIn(kFullCrews),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest crew a game can have (six hired, one more from the A key) is played as saved, its count at the
// hire limit; hiring then does nothing. A bigger crew is refused with the save (SaveLimitsPlayTest).
TEST_F(MinerRoster, TheLargestCrewIsRestoredWholeAndHiresNobody) {
    StartWithCrew({0, 0, 0, 0, 0, 0, 5});
    Frame();
    EXPECT_EQ(roster().miners.size(), 7u);
    EXPECT_EQ(record().minersCount, 6) << "the count the hire price reads, at the limit";
    roster().AddMiner();
    scene().input().FeedKeyDown(engine::Key::A);
    Frame();
    EXPECT_EQ(roster().miners.size(), 7u);
    for (int i = 0; i < 600; ++i) Frame();  // seven miners dig a floor of 25
    EXPECT_GT(roster().cellsBroken, 0);
    Restart();
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0, 0, 0, 0, 5}));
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
