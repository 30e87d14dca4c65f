#include "scene/MinerAnimation.h"

std::shared_ptr<const engine::AnimatorController> MinerAnimatorController() {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->AddBool("Dig");
    controller->AddState("Walk", kMinerWalkClipSeconds);  // first: a new miner starts walking
    controller->AddState("Mine4", kMinerDigClipSeconds);
    controller->AddTransition("Walk", "Mine4", "Dig", true);
    controller->AddTransition("Mine4", "Walk", "Dig", false);
    return controller;
}
