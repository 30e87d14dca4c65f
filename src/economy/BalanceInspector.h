#pragma once

#include <cstdint>
#include <vector>

#include "core/Singleton.h"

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
    std::int32_t minerDamage = 1;
    std::int32_t baseCellHP = 4;
    static constexpr std::int32_t kDefaultMaxMinersCount = 6;
    std::int32_t maxMinersCount = kDefaultMaxMinersCount;
    float cartUnloadTime = 2;
    float conveyorLoadTime = 4;
};
