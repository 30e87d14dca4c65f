#pragma once

#include "engine/scene/Scene.h"
#include "scene/GameScene.h"

class CrewSpacing;

class PanelCaptions;
class VisualFeedback;

// What shows the player the game's responses (dust, rings, the boost badge, coins, the first hint), the
// upgrade buttons' captions and the crew's spacing (figures of miners standing inside each other drawn
// apart), over the assembled game. Visual only: built in a window, left out headless.
namespace feedback_scene {

struct Objects {
    VisualFeedback* feedback = nullptr;
    PanelCaptions* captions = nullptr;
    CrewSpacing* spacing = nullptr;
};

Objects Build(engine::Scene& scene, const GameSceneObjects& game);

}  // namespace feedback_scene
