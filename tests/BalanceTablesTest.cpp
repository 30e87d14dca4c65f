/*
 * Checks the shipped balance data: ApplyBalanceTables fills an inspector whose eight tables must
 * have 20 rising entries each, and the table of pieces per hit must give more in total at each
 * miner level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/BalanceTables.h"
#include "support/WorldTest.h"

namespace {

using GameBalance = WorldTest;

template <class T>
void ExpectRising(const std::vector<T>& table, const std::string& name, bool strictly) {
    // A wrong size ends only this helper, before the entries are read; the caller goes on with the
    // next table.
    ASSERT_EQ(table.size(), 20u) << name << ": one entry per balance level";
    EXPECT_GT(table.front(), T{0}) << name;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (strictly) {
            // Entry i is level i + 1, hence the number in the message.
            EXPECT_GT(table[i], table[i - 1]) << name << " level " << i + 1;
        } else {
            EXPECT_GE(table[i], table[i - 1]) << name << " level " << i + 1;
        }
    }
}

TEST_F(GameBalance, EveryTableRisesFromLevelToLevel) {
    auto& b = scene().CreateGameObject("balance").AddComponent<BalanceInspector>();
    ApplyBalanceTables(b);
    ExpectRising(b.addMinerPrice, "addMinerPrice", true);
    ExpectRising(b.mergePrice, "mergePrice", true);
    ExpectRising(b.conveyorUpgradePrice, "conveyorUpgradePrice", true);
    ExpectRising(b.minecartUpgradePrice, "minecartUpgradePrice", true);
    ExpectRising(b.incomePrice, "incomePrice", true);
    ExpectRising(b.incomeValue, "incomeValue", true);
    ExpectRising(b.mineCartSize, "mineCartSize", true);
    ExpectRising(b.conveyorBucketSize, "conveyorBucketSize", true);
    // The first hire comes within about a minute of one miner's income (about one unit a second).
    EXPECT_LE(b.addMinerPrice.front(), 60);
}

TEST_F(GameBalance, EveryMinerLevelHasPiecesPerHit) {
    auto table = ResourcesInMergeTable();
    // A hit asks for its miner's level + 1, and miners go from level 0 to 5.
    ASSERT_EQ(table.size(), 6u);
    // Only the sum of the three counts must grow, so a single kind may drop. A level 5 miner asks
    // for 6, the last entry at index 5.
    for (std::size_t i = 1; i < table.size(); ++i) {
        const auto& a = table[i - 1];
        const auto& b = table[i];
        EXPECT_GT(b.firstResourcesCount + b.secondResourcesCount + b.thirdResourcesCount,
                  a.firstResourcesCount + a.secondResourcesCount + a.thirdResourcesCount);
    }
}

}  // namespace
