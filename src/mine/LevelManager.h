#pragma once

#include "core/Singleton.h"
#include "engine/Event.h"

// The depth keeper: the mine's reference height, lowered one layer per floor change.
class LevelManager : public Singleton<LevelManager> {
  public:
    // The new reference height, after a floor change.
    static inline engine::Event<float> OnChangePosition;

    float currentY = 0;

    static float CurrentY() { return Instance().currentY; }
};
