/*
 * Holds the state of one mine as plain values that can be copied, moved and compared whole. The
 * long constructor takes its four lists by value and moves them in, so a caller can hand over a
 * list with std::move or pass a copy and keep its own. Many of its parameters share a type, so two
 * swapped arguments still compile.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "economy/MineCellData.h"
#include "economy/MineResourceData.h"
#include "economy/MinerData.h"

// The progress of one mine. Field names and their order are part of the save format.
// The record owns its arrays and lists by value: nothing in the game relies on two records sharing one.
struct LevelData {
    // Levels, count and index start at 1, not 0, so a default record stands for mine 1 with
    // nothing upgraded.
    std::int32_t mergeLevel = 1;
    std::int32_t incomeLevel = 1;
    std::int32_t addMinerLevel = 1;
    std::int32_t trolleyLevel = 1;
    std::int32_t conveyorLevel = 1;
    std::int32_t minersCount = 1;
    std::int32_t mineIndex = 1;
    // Nothing here ties this list to `minersCount`: a default record has a count of 1 and an empty
    // list. Code that changes one has to see to the other.
    std::vector<MinerData> miners;
    float currentY = 0;
    float currentBackgroundY = 0;
    float foregroundY = 0;
    float backgroundY = 0;
    float conveyorRailsPosition = 0;
    float conveyorBucketsPosition = 0;
    float conveyorCheckPositionsY = 0;
    float cameraPositionY = 0;
    std::int32_t remainingCellsOnFloor = 0;
    std::vector<MineCellData> cells;
    // The spelling has to stay, as the name belongs to the save format.
    std::vector<MineResourceData> dropedResources;
    std::vector<MineResourceData> stackResources;

    // Has to be asked for, because declaring the other constructor removes the implicit one.
    LevelData() = default;
    // Parameter order differs from the field order (addMiner before incomeLevel, bucket before rail height).
    LevelData(std::int32_t index, std::int32_t merge, std::int32_t addMiner, std::int32_t incomeLevel,
              std::int32_t minersCount, std::int32_t trolley, std::int32_t conveyor, float currentY,
              float currentBackgroundY, float foregroundY, float backgroundY, float conveyorBucketsPos,
              float conveyorRailsPos, float conveyorCheckPosY, float cameraY,
              std::int32_t remainingCellsCount, std::vector<MinerData> datas, std::vector<MineCellData> cells,
              std::vector<MineResourceData> dropedRes, std::vector<MineResourceData> stackres)
        : mergeLevel(merge),
          incomeLevel(incomeLevel),
          addMinerLevel(addMiner),
          trolleyLevel(trolley),
          conveyorLevel(conveyor),
          minersCount(minersCount),
          mineIndex(index),
          miners(std::move(datas)),
          currentY(currentY),
          currentBackgroundY(currentBackgroundY),
          foregroundY(foregroundY),
          backgroundY(backgroundY),
          conveyorRailsPosition(conveyorRailsPos),
          conveyorBucketsPosition(conveyorBucketsPos),
          conveyorCheckPositionsY(conveyorCheckPosY),
          cameraPositionY(cameraY),
          remainingCellsOnFloor(remainingCellsCount),
          cells(std::move(cells)),
          dropedResources(std::move(dropedRes)),
          stackResources(std::move(stackres)) {}

    LevelData(const LevelData&) = default;
    LevelData& operator=(const LevelData&) = default;
    // Takes over the list buffers and copies the numbers, so a record moved from should not be
    // read for its lists.
    LevelData(LevelData&&) = default;
    LevelData& operator=(LevelData&&) = default;

    // Compares floats exactly and lists in order: the same pieces in another order make two
    // records differ, and a NaN position makes a record differ from itself.
    bool operator==(const LevelData&) const = default;
};
