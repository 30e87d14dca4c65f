#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

// Shows an upgrade level as a row of stars: rows of three, four, five and six stars cover the levels
// 0-3, 4-7, 8-12 and 13-18; above that no row shows.
class ButtonStarsHandler : public engine::Component {
  public:
    // Scene-configured: the four rows, and the stars of each (at least as many as the row is long).
    engine::GameObject* stars3 = nullptr;
    engine::GameObject* stars4 = nullptr;
    engine::GameObject* stars5 = nullptr;
    engine::GameObject* stars6 = nullptr;
    std::vector<engine::GameObject*> stars3parts;
    std::vector<engine::GameObject*> stars4parts;
    std::vector<engine::GameObject*> stars5parts;
    std::vector<engine::GameObject*> stars6parts;

    // Stars are only ever lit, never put out: levels only grow.
    void UpgradeStars(int level);
};
