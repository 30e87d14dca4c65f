#pragma once

#include <memory>

#include "engine/AnimatorController.h"

// The miner's animation: the bool "Dig" switches between the states "Walk" (one stride cycle per length)
// and "Mine4" (one pickaxe swing per length).
inline constexpr float kMinerWalkClipSeconds = 1.0f;
// The miner plays it at speed 0.96 / diggingTime, so that one swing lasts one dig.
inline constexpr float kMinerDigClipSeconds = 0.96f;

std::shared_ptr<const engine::AnimatorController> MinerAnimatorController();
