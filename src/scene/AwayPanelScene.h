#pragma once

#include <string>

#include "engine/scene/Scene.h"
#include "progress/OfflineGrant.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class TextLabel;
}  // namespace engine::ui

// The "While you were away" panel: over the whole screen (the mine dimmed under it), the time away, the
// money earned and the floors dug, and one button that takes it. Built hidden; the platform shows it on a
// return with a grant and keeps the world still until the button is pressed.
namespace away_panel_scene {

struct Objects {
    engine::GameObject* root = nullptr;
    engine::ui::Button* takeButton = nullptr;
    engine::ui::TextLabel* timeLine = nullptr;
    engine::ui::TextLabel* moneyLine = nullptr;
    engine::ui::TextLabel* floorsLine = nullptr;

    // Fills the lines from a grant and shows the panel.
    void Show(const OfflineGrant& grant);
    void Hide();
    bool Showing() const;
};

Objects Build(engine::Scene& scene);

// "1 h 05 min", "42 min", "3 min"; the cap as "8 h".
std::string TimeAwayText(double seconds);
// The panel's time line, "Away for 9 h (capped at 8 h)": capped only when more than the cap shows.
std::string TimeLine(const OfflineGrant& grant);
// The panel's money line; it says so when a full wallet took less than the mine earned.
std::string MoneyLine(const OfflineGrant& grant);

}  // namespace away_panel_scene
