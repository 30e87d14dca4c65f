#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scene.h"
#include "mine/LevelSettings.h"
#include "scene/MineScene.h"

class MinersController;

// The crew as the scene sets it up: the miner template and the merge point.
namespace miner_scene {

// One pickaxe per level 0 to 5. Five models, one per level 1 to 5; the roster's rule shows models[level - 1]
// only below the last entry, so levels 1 to 4 show theirs and level 5 shows the gloves instead.
inline constexpr int kPickaxeCount = 6;
inline constexpr int kModelCount = 5;

// The character parts stand 1.4 tall with the pickaxe meeting the ground 0.6 to 0.75 ahead; scaled up,
// the strike lands on the middle of the cell one unit ahead, and a miner working in a hole it dug (a
// layer, 2.42, deep) stands nearly as tall as the rim.
inline constexpr float kMinerScale = 1.4f;

// Merging miners meet over the floor's middle cell; its height is the floor's top at the depth, whatever
// this point's own height (here the first floor's top).
inline constexpr engine::Vector3 kMergePoint{0.3f, LevelSettings::startCellsY - mine_scene::kLayerHeight,
                                             0.3f};

// A miner of jointed parts (body, head, arms, legs) posed by its animator, with the six pickaxes in its
// right hand (the first shown), the level models and gloves hidden, and the cells as its ground.
engine::ObjectTemplate MinerTemplate();

struct Objects {
    MinersController* roster = nullptr;
    engine::Transform* mergePoint = nullptr;
};

// The roster with its template and merge point. Call inside the scene's build scope.
Objects Build(engine::Scene& scene);

}  // namespace miner_scene
