#pragma once

#include "engine/scene/Scene.h"
#include "scene/MineScene.h"
#include "scene/PanelScene.h"
#include "scene/SurroundingsScene.h"
#include "scene/TransportScene.h"

class Conveyor;
class LevelBalanceManager;
class LevelManager;
class MinersController;
class MoneyHandler;
class SeeThroughCells;
class TapHandler;

// The assembled game: every manager with its scene-configured values, built like a scene load (all
// objects first, then every creation step).
struct GameSceneObjects {
    LevelBalanceManager* progress = nullptr;
    MoneyHandler* wallet = nullptr;
    LevelManager* depth = nullptr;
    Conveyor* conveyor = nullptr;
    MinersController* roster = nullptr;
    SeeThroughCells* seeThrough = nullptr;
    TapHandler* tap = nullptr;
    mine_scene::Objects mine;
    transport_scene::Objects transport;
    panel_scene::Objects panel;
    surroundings_scene::Objects surroundings;
};

GameSceneObjects BuildGameScene(engine::Scene& scene);
