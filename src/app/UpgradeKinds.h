#pragma once

#include <array>

#include "economy/LevelData.h"

// The five upgrades as the reports name and list them, in UpgradeButtonType order.
inline constexpr std::array<const char*, 5> kUpgradeKindNames = {"hire", "minecart", "conveyor", "merge",
                                                                 "income"};

inline std::array<int, 5> UpgradeLevels(const LevelData& record) {
    return {record.addMinerLevel, record.trolleyLevel, record.conveyorLevel, record.mergeLevel,
            record.incomeLevel};
}
