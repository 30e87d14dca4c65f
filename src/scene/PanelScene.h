#pragma once

#include <array>

#include "engine/scene/Scene.h"

class ButtonStarsHandler;
class StageWatch;
class UIManager;
class UpgradeButton;

namespace engine::ui {
class TextLabel;
}

// The screen's overlay: the money along the top, the upgrade panel along the bottom (five buttons with
// icon, name and price; star rows on the minecart and conveyor buttons; a pulsing frame round the one whose
// stage holds the mine back) and a line for save problems.
namespace panel_scene {

struct Objects {
    UIManager* panel = nullptr;
    std::array<UpgradeButton*, 5> buttons{};  // by UpgradeButtonType
    ButtonStarsHandler* minecartStars = nullptr;
    ButtonStarsHandler* conveyorStars = nullptr;
    StageWatch* stageWatch = nullptr;
    engine::ui::TextLabel* moneyLabel = nullptr;
    engine::ui::TextLabel* noticeLine = nullptr;
};

Objects Build(engine::Scene& scene);

}  // namespace panel_scene
