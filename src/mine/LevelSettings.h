/*
 * Shared constants that anchor a mine's heights and spacing.
 */
#pragma once

// Start values of a fresh mine.
struct LevelSettings {
    static constexpr float foregroundYOffset = 0.33f;
    static constexpr float startForegroundY = -0.85f;
    static constexpr float startBackgroundY = -1.25f;
    static constexpr float startConveyorBucketsY = -0.109f;
    static constexpr float conveyorCheckPositionsY = -0.109f;
    static constexpr float startConveyorRailsY = -1.0f;
    static constexpr float startCameraY = 3.99f;
    // Generator::LoadLevel subtracts this from the saved depth, so 3.99 becomes local height 0,
    // where a fresh mine begins.
    static constexpr float startCellsY = 3.99f;
};
