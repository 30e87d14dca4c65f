#include "LargeSave.h"

#include <cstdint>
#include <vector>

namespace {
LevelData FreshLevel(std::int32_t index) {
    return LevelData(index, 1, 1, 1, 1, 1, 1, 3.99f, -1.25f, -0.85f, -1.25f, -0.109f, -1.0f, -0.109f, 3.99f,
                     0, {}, {}, {}, {});
}

}  // namespace

SaveObject LargeSave() {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) levels.push_back(FreshLevel(index));
    LevelData& level = levels[2];
    level.remainingCellsOnFloor = 3;
    level.miners = {MinerData(0), MinerData(2), MinerData(2)};
    constexpr int kFloor = 3;
    constexpr int kWaiting = 100000;
    for (int i = 0; i < kFloor + kWaiting; ++i) {
        const auto column = static_cast<float>(i % 5);
        const auto row = static_cast<float>(i / 5);
        level.cells.push_back({1.1f * column, -7.7f - 1.1f * row, 4.4f, static_cast<PoolTag>(5 + i % 3)});
    }
    for (int i = 0; i < 20000; ++i) {
        const auto f = static_cast<float>(i);
        level.dropedResources.push_back({-1.0f + 0.37f * f, -3.21f + 0.13f * f, 0.05f * f,
                                         i % 3 == 0 ? PoolTag::Resource : PoolTag::Resource2});
    }
    for (int i = 0; i < 16; ++i) {
        level.stackResources.push_back(
            {2.3f, -0.109f + 0.21f * static_cast<float>(i), -0.4f, PoolTag::Resource3});
    }
    return SaveObject(std::move(levels), 3, 123456);
}
