/*
 * Exercises the step from an upgrade's level to its price or value, and the limits on buying:
 * table ends, crew size, possible merges and top levels. The tests share the EconomyWorld fixture,
 * where BuildScene has to come first; they then edit the balance tables, the level record or the
 * roster and read the result through progress. Prices depend on that shared state as well as on
 * the level passed in, so the same level can be priced or unavailable. The parameterized suite at
 * the end runs the merge rule over whole rosters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "economy/UnavailablePrice.h"
#include "economy/UpgradeLimits.h"
#include "support/EconomyWorld.h"
#include "support/PrintedName.h"

namespace {

using BalanceLookup = EconomyWorld;

TEST_F(BalanceLookup, LevelsPastTheEndKeepTheLastEntryAndLevelsBelowOneTheFirst) {
    BuildScene();
    balance->incomePrice.assign(20, 0);
    // Twenty different prices, 100 to 2000, so a result tells which entry was read: level 2 reads
    // index 1 and gives 200, level 35 is held at index 19 and gives 2000.
    for (int i = 0; i < 20; ++i) balance->incomePrice[static_cast<std::size_t>(i)] = 100 * (i + 1);
    struct Case {
        int level;
        int price;
    };
    for (Case c : {Case{1, 100}, Case{2, 200}, Case{20, 2000}, Case{35, 2000}, Case{0, 100}, Case{-4, 100}}) {
        EXPECT_EQ(progress->GetIncomPrice(c.level), c.price) << "level " << c.level;
    }
    EXPECT_EQ(progress->GetIncomeValue(2), 1.5f);
    EXPECT_EQ(progress->GetIncomeValue(99), 1.5f);
    EXPECT_EQ(progress->GetMinecartSize(1), 4);
    EXPECT_EQ(progress->GetConveyorSize(7), 3);
}

// Holding a level inside the table needs at least one entry, so an empty table is a case of its
// own.
TEST_F(BalanceLookup, EmptyTablesGiveTheMarkerForPricesAndZeroForValues) {
    BuildScene();
    balance->minecartUpgradePrice.clear();
    balance->mineCartSize.clear();
    balance->incomeValue.clear();
    EXPECT_EQ(progress->GetUpgradeTrolleyPrice(1), kUnavailablePrice);
    EXPECT_EQ(progress->GetMinecartSize(3), 0);
    EXPECT_EQ(progress->GetIncomeValue(1), 0.0f);
}

TEST_F(BalanceLookup, HiringIsUnavailableExactlyAtTheMaximumCrew) {
    BuildScene();
    struct Case {
        int minersCount;
        int price;
    };
    // Counts on both sides of 6 keep the normal price of 120, so the rule is equality with the
    // maximum and not "at least".
    for (Case c : {Case{5, 120}, Case{6, kUnavailablePrice}, Case{7, 120}}) {
        progress->currentLevelData->minersCount = c.minersCount;
        EXPECT_EQ(progress->GetAddMinerPrice(2), c.price) << c.minersCount << " miners";
    }
    progress->currentLevelData->minersCount = 6;
    progress->UpgradeLevel(UpgradeButtonType::MERGE);  // a merge frees a place
    // Priced without a level argument, the hire costs 50, not the 120 seen for level 2; the marker
    // here would mean that the count had stayed at 6.
    EXPECT_EQ(LevelBalanceManager::AddMinerPrice(), 50);
}

TEST_F(BalanceLookup, MergeIsUnavailableWheneverNoMergeIsPossible) {
    BuildScene();
    // Without miners the level does not matter; the same levels 1 and 40 get their prices below
    // once two miners match.
    for (int level : {1, 2, 40}) EXPECT_EQ(progress->GetMergePrice(level), kUnavailablePrice);
    AddMinerOfLevel(1);
    AddMinerOfLevel(1);
    EXPECT_EQ(progress->GetMergePrice(1), 200);
    EXPECT_EQ(progress->GetMergePrice(40), 450);
}

// Past its table's end an upgrade stays buyable up to its top level; there its price is unavailable, and a
// level never goes past it, so it cannot wrap.
TEST_F(BalanceLookup, EveryUpgradeStopsAtItsTopLevel) {
    BuildScene();
    AddMinerOfLevel(0);
    AddMinerOfLevel(0);  // a merge is possible
    const UpgradeLimits limits;
    // Ties an upgrade to the record field it raises and the lookup that prices it, so one loop
    // body serves the different kinds. The three must belong together.
    struct Case {
        UpgradeButtonType type;
        std::int32_t LevelData::*level;
        std::int32_t (LevelBalanceManager::*price)(int) const;
    };
    for (Case c :
         {Case{UpgradeButtonType::ADDMINER, &LevelData::addMinerLevel,
               &LevelBalanceManager::GetAddMinerPrice},
          Case{UpgradeButtonType::MINECART, &LevelData::trolleyLevel,
               &LevelBalanceManager::GetUpgradeTrolleyPrice},
          Case{UpgradeButtonType::CONVEYOR, &LevelData::conveyorLevel,
               &LevelBalanceManager::GetUpgradeConveyorPrice},
          Case{UpgradeButtonType::MERGE, &LevelData::mergeLevel, &LevelBalanceManager::GetMergePrice},
          Case{UpgradeButtonType::INCOME, &LevelData::incomeLevel, &LevelBalanceManager::GetIncomPrice}}) {
        const std::int32_t top = limits.TopLevel(c.type);
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_GT(top, 20) << "every level of the tables can be bought";
        // The last level from which a purchase is still possible, so it must have a price although
        // it lies beyond the tables.
        EXPECT_NE((progress->*c.price)(top - 1), kUnavailablePrice);
        for (std::int32_t level : {top, top + 1, std::numeric_limits<std::int32_t>::max()})
            EXPECT_EQ((progress->*c.price)(level), kUnavailablePrice) << "level " << level;
        LevelData& record = *progress->currentLevelData;
        // Each pass starts from a crew of 3, clear of the 6 at which a hire has no price, whatever
        // the earlier passes did to the count.
        record.minersCount = 3;
        record.*c.level = top - 1;
        progress->UpgradeLevel(c.type);
        EXPECT_EQ(record.*c.level, top);
        progress->UpgradeLevel(c.type);
        EXPECT_EQ(record.*c.level, top) << "no level past the top";
        // Adding one to this value would overflow a signed integer, so the limit has to be tested
        // before the increment.
        record.*c.level = std::numeric_limits<std::int32_t>::max();
        progress->UpgradeLevel(c.type);
        EXPECT_EQ(record.*c.level, std::numeric_limits<std::int32_t>::max()) << "no wrap";
        // Put back to a low level so that the extreme value does not linger in the record for the
        // passes that follow.
        record.*c.level = 1;
    }
    EXPECT_EQ(limits.TopLevel(UpgradeButtonType::CONVEYOR), 1'000'000);
    EXPECT_EQ(limits.TopLevel(UpgradeButtonType::ADDMINER), 225) << "1 + 7 miners * 2^5";
}

TEST_F(BalanceLookup, PiecesPerHitFollowTheMergeLevelAndStayInTheTable) {
    BuildScene();
    EXPECT_EQ(progress->GetResources(2), (ResourceInMergeLevels{2, 1, 0}));
    EXPECT_EQ(progress->GetResources(9), (ResourceInMergeLevels{2, 1, 0})) << "past the end: the last entry";
    EXPECT_EQ(progress->GetResources(0), (ResourceInMergeLevels{1, 0, 0}));
    balance->resourcesInMerge.clear();
    EXPECT_EQ(progress->GetResources(1), ResourceInMergeLevels{});
}

TEST_F(BalanceLookup, OneAnnouncementIsOneMergeCheckThenFivePricesInOrder) {
    BuildScene();
    AddMinerOfLevel(0);
    AddMinerOfLevel(0);
    progress->currentLevelData->trolleyLevel = 2;
    // Recording starts once the miners and the trolley level are in place, so the list holds only
    // what CastPricesUpgrade sends.
    RecordAnnouncements();
    progress->CastPricesUpgrade();
    EXPECT_EQ(announcements, (std::vector<std::string>{"merge:1", "ADDMINER:50", "MERGE:200", "CONVEYOR:80",
                                                       "MINECART:130", "INCOME:100"}));
}

struct MergeCase {
    std::vector<int> levels;
    bool possible;
};

// How the test log names the case.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << "levels";
    for (int level : c.levels) *os << " " << level;
    if (c.levels.empty()) *os << " none";
}

class MergePossible : public EconomyWorld, public ::testing::WithParamInterface<MergeCase> {};

// Level 5 is the top here: {5, 5} cannot merge, {5, 5, 1, 1} can because of its two 1s, and {1, 2,
// 3} has no pair.
TEST_P(MergePossible, TwoMinersOfOneLevelBelowTheTop) {
    BuildScene();
    for (int level : GetParam().levels) AddMinerOfLevel(level);
    EXPECT_EQ(roster->CanMerge(), GetParam().possible);
    // Starts as the opposite of the expected answer, so a check that announces nothing fails just
    // like one that announces the wrong value.
    bool announced = !GetParam().possible;
    const engine::Subscription mergeLog =
        MinersController::MergeActivity.Subscribe([&announced](bool possible) { announced = possible; });
    roster->CheckBrushesMerge();
    EXPECT_EQ(announced, GetParam().possible);
}

INSTANTIATE_TEST_SUITE_P(Rosters, MergePossible,
                         ::testing::Values(MergeCase{{}, false}, MergeCase{{1}, false},
                                           MergeCase{{1, 2, 3}, false}, MergeCase{{1, 1}, true},
                                           MergeCase{{0, 2, 2}, true}, MergeCase{{5, 5}, false},
                                           MergeCase{{5, 5, 5}, false}, MergeCase{{5, 5, 1, 1}, true},
                                           MergeCase{{0, 1, 0, 1}, true}),
                         PrintedName());

}  // namespace
