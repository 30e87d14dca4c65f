/*
 * Turns a level into one visible star row and its lit stars: UpgradeStars hides all four rows,
 * then shows the one whose range holds the level.
 */
#include "progress/ButtonStarsHandler.h"

#include <algorithm>
#include <cstddef>

#include "engine/scene/GameObject.h"

namespace {
void Show(engine::GameObject* row, bool shown) {
    if (row != nullptr) row->SetActive(shown);
}

// Lights stars 0 to count - 1 of a row (as many as the row has).
void Light(const std::vector<engine::GameObject*>& stars, int count) {
    // Clamping comes before the cast, since a negative count would wrap to a huge size.
    const auto lit = std::min(static_cast<std::size_t>(std::max(count, 0)), stars.size());
    for (std::size_t i = 0; i < lit; ++i) {
        if (stars[i] != nullptr) stars[i]->SetActive(true);
    }
}
}  // namespace

void ButtonStarsHandler::UpgradeStars(int level) {
    Show(stars3, false);
    Show(stars4, false);
    Show(stars5, false);
    Show(stars6, false);
    if (level <= 3) {
        Show(stars3, true);
        Light(stars3parts, level);
    } else if (level <= 7) {
        Show(stars4, true);
        // Level 5 lights 5 - 3 = 2 stars, numbers 0 and 1.
        Light(stars4parts, level - 3);
    } else if (level <= 12) {
        Show(stars5, true);
        Light(stars5parts, level - 7);
    } else if (level <= 18) {
        Show(stars6, true);
        Light(stars6parts, level - 12);
    }
}
