#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"
#include "economy/ResourceInMergeLevels.h"
#include "economy/TableLookup.h"

// The balance tables, one entry per upgrade level (level 1 first), and the fixed balance values.
class BalanceInspector : public Singleton<BalanceInspector> {
  public:
    std::vector<std::int32_t> addMinerPrice;
    std::vector<std::int32_t> mergePrice;
    std::vector<std::int32_t> conveyorUpgradePrice;
    std::vector<std::int32_t> minecartUpgradePrice;
    std::vector<std::int32_t> incomePrice;
    std::vector<float> incomeValue;  // money per unit of piece size
    std::vector<std::int32_t> mineCartSize;
    std::vector<std::int32_t> conveyorBucketSize;
    std::vector<ResourceInMergeLevels> resourcesInMerge;  // pieces per hit; entry 0 for merge level 1
    std::int32_t minerDamage = 1;
    std::int32_t baseCellHP = 4;
    static constexpr std::int32_t kDefaultMaxMinersCount = 6;
    std::int32_t maxMinersCount = kDefaultMaxMinersCount;
    float cartUnloadTime = 2;
    float conveyorLoadTime = 4;

    // What a level buys. Past the end a table keeps its last value.
    std::int32_t MinecartSize(int level) const { return TableLookup(mineCartSize, level, std::int32_t{0}); }
    std::int32_t ConveyorSize(int level) const {
        return TableLookup(conveyorBucketSize, level, std::int32_t{0});
    }
    float IncomeValue(int level) const { return TableLookup(incomeValue, level, 0.0f); }
    ResourceInMergeLevels Resources(int mergeLevel) const {
        return TableLookup(resourcesInMerge, mergeLevel, ResourceInMergeLevels{});
    }
};
