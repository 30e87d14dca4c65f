/*
 * Switches the list's first model off, then one model on; a tier past the end shows the last.
 */
#include "transport/ModelTiers.h"

#include "core/IntExtension.h"

void ShowModelTier(const std::vector<engine::GameObject*>& models, int level) {
    if (models.empty()) return;
    models[0]->SetActive(false);
    const int tier = IntExtension::AdditiveValue(level);
    if (tier < static_cast<int>(models.size())) {
        if (tier >= 1) models[static_cast<std::size_t>(tier - 1)]->SetActive(false);
        models[static_cast<std::size_t>(tier)]->SetActive(true);
    } else {
        // With one model this restores the one just switched off.
        models.back()->SetActive(true);
    }
}
