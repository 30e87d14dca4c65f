#pragma once

#include <cstdint>

// One saved miner. Class and member names are part of the save format.
struct MinerData {
    std::int32_t level = 0;

    MinerData() = default;
    explicit MinerData(std::int32_t level) : level(level) {}
    bool operator==(const MinerData&) const = default;
};
