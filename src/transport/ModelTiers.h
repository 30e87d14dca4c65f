#pragma once

#include <vector>

#include "engine/scene/GameObject.h"

// Shows the model of an upgrade tier. `level` is the zero-based upgrade level. Only the first model and the
// one just below the new tier are switched off: levels rise one at a time, so with every model but the first
// inactive in the scene exactly one stays visible.
void ShowModelTier(const std::vector<engine::GameObject*>& models, int level);
