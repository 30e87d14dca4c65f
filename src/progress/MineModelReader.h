#pragma once

#include "economy/LevelData.h"
#include "progress/MineModel.h"
#include "progress/OfflineGrant.h"

namespace engine {
class Scene;
}

// Reads the fast-forward's model and the depth rules from the game as it is built: the balance tables and
// speed settings, the minecart's circuit, the bucket loop and the cells' placement. Called once the scene's
// objects are configured (from the creation steps on).
MineModel ReadMineModel(engine::Scene& scene, const LevelData& record);
DepthRules ReadDepthRules(engine::Scene& scene);
