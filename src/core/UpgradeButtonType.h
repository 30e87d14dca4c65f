#pragma once

#include <cstdint>

// The five upgrades; stored as a 32-bit integer.
enum class UpgradeButtonType : std::int32_t {
    ADDMINER = 0,
    MINECART = 1,
    CONVEYOR = 2,
    MERGE = 3,
    INCOME = 4,
};
