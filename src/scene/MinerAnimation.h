#pragma once

#include <memory>

#include "engine/animation/AnimatorController.h"

// The miner's animation: the bool "Dig" switches between the states "Walk" (one stride cycle per length)
// and "Mine4" (one pickaxe swing per length).
inline constexpr float kMinerWalkClipSeconds = 1.0f;

std::shared_ptr<const engine::AnimatorController> MinerAnimatorController();
