#pragma once

#include <cstdint>
#include <optional>

#include "economy/LevelData.h"
#include "economy/SaveObject.h"
#include "progress/FastForward.h"
#include "progress/MineModel.h"

// How a floor change moves the saved heights, as the depth keeper, the camera, the conveyor, the cell
// registry and the generator move them in play.
struct DepthRules {
    float layerHeight = 2.42f;
    float foregroundStep = 0.33f;
    float cellSpacing = 1.1f;
    float freshDepth = 3.99f;  // the depth keeper's height in a fresh mine
    // The bucket loop comes down with a floor only while its top corner is out of the camera's view.
    float loopTopAboveParent = 0;
    float viewAnchorAboveCamera = 0;
    std::size_t topUpBelow = 750;  // fewer waiting cells than this: a batch is generated
    int batchLayers = 20;
    int layersPerRail = 3;
    float railStep = 0.75f;
    MineModel::Point cellParent;  // world x, z of the cells' parent
};

// The grant of a time away: what the mine did, and the save as it leaves the mine.
struct OfflineGrant {
    double awaySeconds = 0;
    double grantedSeconds = 0;
    bool capped = false;
    std::int64_t moneyEarned = 0;  // what reached the wallet (a full wallet withholds the rest)
    std::int32_t floorsDug = 0;
    FastForward::Result run;

    // The model's picture of a saved mine (its floor, loose pieces and stack).
    static FastForward::Mine MineOf(const LevelData& record, const MineModel& model, const DepthRules& rules);
    // Runs the fast-forward for `seconds` from the save's current mine and writes the result into it. The
    // model is read for that mine: its crew is the one the restored game will have.
    static OfflineGrant Apply(SaveObject& save, MineModel model, const DepthRules& rules, double seconds);
    // Moves a record down by `floors` taken floors, as play does (the waiting cells and rails as well).
    static void MoveDown(LevelData& record, int floors, const DepthRules& rules);
};
