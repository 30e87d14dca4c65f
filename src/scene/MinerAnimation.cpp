/*
 * Builds a two-state machine in which one bool drives both transitions, true into digging and
 * false back to walking, and returns it as const for sharing.
 */
#include "scene/MinerAnimation.h"

#include "miners/Miner.h"

std::shared_ptr<const engine::AnimatorController> MinerAnimatorController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddBool("Dig");
    controller->AddState("Walk", kMinerWalkClipSeconds);  // first: a new miner starts walking
    controller->AddState("Mine4", Miner::kDigClipSeconds);
    controller->AddTransition("Walk", "Mine4", "Dig", true);
    controller->AddTransition("Mine4", "Walk", "Dig", false);
    return controller;
}
