#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "economy/LevelData.h"

// The root of the save file.
struct SaveObject {
    static constexpr int kMineCount = 6;  // one record per mine, mine 1 first

    std::int32_t Money = 0;
    std::int32_t Level = 0;
    std::vector<LevelData> levels;

    SaveObject() = default;
    SaveObject(std::vector<LevelData> saveLevels, std::int32_t level, std::int32_t money)
        : Money(money), Level(level), levels(std::move(saveLevels)) {}

    bool operator==(const SaveObject&) const = default;
};
