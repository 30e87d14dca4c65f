#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/UpgradeButtonType.h"
#include "economy/BalanceInspector.h"
#include "economy/LevelData.h"
#include "economy/MinerData.h"

// How far a crew and the upgrade levels can go in any game: what a saved record may hold, and where
// purchases stop, so that no level can wrap.
struct UpgradeLimits {
    // Past their tables' end the minecart, conveyor and income stay buyable at their last price. The
    // cheapest of those (36M, the conveyor) is over four minutes of the best pay (a bucket of 260 units at
    // 810 each every 1.5 s): a million levels take years of play, and are far below a wrap.
    static constexpr std::int32_t kTopTableLevel = 1'000'000;
    // Merges make miners of levels 0 to 5.
    static constexpr std::int32_t kTopMinerLevel = 5;

    std::int32_t maxMinersCount = BalanceInspector::kDefaultMaxMinersCount;

    // The hire limit of the live balance, or the default one without a scene.
    static UpgradeLimits Current();

    // The A key can take a crew one past the hire limit.
    std::int32_t LargestCrew() const;
    // The highest level an upgrade reaches; its price is unavailable there.
    std::int32_t TopLevel(UpgradeButtonType type) const;
    // The miner count the hire price checks for a record with these miners: how many they are, at most the
    // hire limit. No miners is a new game's first save, which starts with one.
    std::int32_t CountFor(const std::vector<MinerData>& miners) const;

    // Why the record's crew or levels are out of every game's reach, or empty when they are not.
    std::string Problem(const LevelData& record) const;
    // Why the record's miner count does not match its miners, or empty when it does.
    std::string CountProblem(const LevelData& record) const;
    // Sets a record's miner count to what its miners say (the miners are what plays) when a crew of their
    // size can be. True when the count changed.
    bool MendCount(LevelData& record) const;
};
