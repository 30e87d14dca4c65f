#pragma once

#include "engine/Scene.h"

class LevelBalanceManager;
class MoneyHandler;

// The assembled game: every manager with its scene-configured values, built like a scene load (all
// objects first, then every creation step).
struct GameSceneObjects {
    LevelBalanceManager* progress = nullptr;
    MoneyHandler* wallet = nullptr;
};

GameSceneObjects BuildGameScene(engine::Scene& scene);
