#pragma once

#include "rules/MinerState.h"

// Where one miner is in its work, as plain data: the walk to its cell, the swings and their hits. The
// scene's miner holds it and poses its figure from it; the offline fast-forward holds one for each miner
// of its crew. Both advance it with MinerRules::Step.
struct MinerWork {
    int power = 0;              // damage per hit
    int level = 0;              // merge level, 0 to 5
    float diggingTime = 0.0f;   // of the current swing, read every frame of it
    float movementTime = 0.0f;  // of the current walk, read every frame of it
    float elapsedTime = 0.0f;   // seconds into the current walk, run or swing
    bool isAttackCell = false;  // the current swing's hit is still to come
    MinerState currentState = MinerState::SEARCH;
};
