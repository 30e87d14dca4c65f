#pragma once

#include <cstdint>

class BalanceInspector;

// The pace of the crew's work, from the speed settings: one source for the game and for its offline
// fast-forward, so that a retuned number changes both.
struct MinerTuning {
    // How far into a swing the pickaxe meets the cell.
    static constexpr float kHitFraction = 0.69862f;

    float moveTime = 1.0f;     // seconds of a walk to a cell
    float diggingTime = 1.0f;  // seconds of a swing

    // What the miners work at this frame: the boosted timings while the tap boost runs.
    static MinerTuning Now();
    // What they work at with nobody tapping: the pace of a mine left alone.
    static MinerTuning Unattended();

    // A fresh mine's top layer breaks in one hit a cell: its cells' hit points are a hit's damage.
    static std::int32_t FreshTopLayerHP(const BalanceInspector& tables);
};
