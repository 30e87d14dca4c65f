#include "LargeSave.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "economy/CellLimits.h"
#include "mine/Resource.h"
#include "scene/MineScene.h"

namespace {
LevelData FreshLevel(std::int32_t index) {
    return LevelData(index, 1, 1, 1, 1, 1, 1, 3.99f, -1.25f, -0.85f, -1.25f, -0.109f, -1.0f, -0.109f, 3.99f,
                     0, {}, {}, {}, {});
}

// The floor's top in the world when the floor is the first layer; the dug part of it shows the top of
// the layer below, one layer lower.
constexpr float kFloorTop = 1.57f;
constexpr float kLayer = 2.42f;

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

SaveObject DeepMineSave(int waitingCells) {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) levels.push_back(FreshLevel(index));
    LevelData& level = levels[2];
    level.miners = {MinerData(0), MinerData(2), MinerData(2)};
    // The floor's three last cells, where a fresh mine has its first layer; the waiting ones are
    // generated below it.
    const MineCellData floor[] = {
        {4.4f, 0, -4.4f, PoolTag::Dirt}, {4.4f, 0, -3.3f, PoolTag::Dirt}, {3.3f, 0, -4.4f, PoolTag::Dirt}};
    level.cells.assign(std::begin(floor), std::end(floor));
    level.remainingCellsOnFloor = static_cast<std::int32_t>(level.cells.size());
    for (int i = 0; i < waitingCells; ++i) level.cells.push_back({0, 0, 0, PoolTag::Dirt});
    level.currentY = kFloorTop;
    // A heap where the floor is dug away, on the layer below: rings of pieces, each on the one under it.
    constexpr int kPile = 400;
    for (int i = 0; i < kPile; ++i) {
        const int ring = i / 50;
        const float angle = 0.7f * static_cast<float>(i);
        const float reach = 1.1f - 0.12f * static_cast<float>(ring);
        level.dropedResources.push_back(
            {-0.5f + reach * std::cos(angle), kFloorTop - kLayer + 0.05f + 0.11f * static_cast<float>(ring),
             1.0f + reach * std::sin(angle), i % 3 == 0 ? PoolTag::Resource : PoolTag::Resource2});
    }
    for (int i = 0; i < 16; ++i) {
        level.stackResources.push_back(
            {2.3f, -0.109f + 0.21f * static_cast<float>(i), -0.4f, PoolTag::Resource3});
    }
    return SaveObject(std::move(levels), 3, 123456);
}

SaveObject LoosePileSave(int loose) {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) levels.push_back(FreshLevel(index));
    LevelData& level = levels[2];
    // The whole first layer is the floor; the waiting cells are generated below it.
    for (int j = 0; j < 5; ++j) {
        for (int k = 0; k < 5; ++k) level.cells.push_back({1.1f * j, 0, -1.1f * k, PoolTag::Dirt});
    }
    level.remainingCellsOnFloor = static_cast<std::int32_t>(level.cells.size());
    for (int i = 0; i < 500; ++i) level.cells.push_back({0, 0, 0, PoolTag::Dirt});
    level.currentY = kFloorTop;
    // Columns 0.3 apart over the drop bounds, one kind each; a restored piece has the middle scale, so a
    // column's pieces stand one side of its kind apart (and a little more), each on the one below.
    constexpr float kSpacing = 0.3f;
    constexpr int kSide = static_cast<int>((Resource::kDropMax - Resource::kDropMin) / kSpacing);
    constexpr PoolTag kKinds[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
    for (int i = 0; i < loose; ++i) {
        const int column = i % (kSide * kSide);
        const int height = i / (kSide * kSide);
        const int kind = column % 3;
        const float side = Resource::kRestoredScale * mine_scene::kPieceModelScales[kind] + 0.002f;
        level.dropedResources.push_back(
            {Resource::kDropMin + kSpacing * (0.5f + static_cast<float>(column % kSide)),
             kFloorTop + side * static_cast<float>(height),
             Resource::kDropMin + kSpacing * (0.5f + static_cast<float>(column / kSide)), kKinds[kind]});
    }
    return SaveObject(std::move(levels), 3, 123456);
}

SaveObject CellLimitSave() {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) {
        LevelData level = FreshLevel(index);
        level.currentY = kFloorTop;
        for (std::size_t i = 0; i < CellLimits::kMaxCells; ++i) {
            const auto column = static_cast<float>(i % 5);
            const auto row = static_cast<float>((i / 5) % 5);
            const auto layer = static_cast<float>(i / 25);
            level.cells.push_back({1.1f * column, -kLayer * layer, -1.1f * row, PoolTag::Dirt});
        }
        level.remainingCellsOnFloor = 25;
        levels.push_back(std::move(level));
    }
    levels[2].miners = {MinerData(0), MinerData(2), MinerData(2)};
    return SaveObject(std::move(levels), 3, 123456);
}
