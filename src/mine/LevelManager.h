#pragma once

#include "core/Singleton.h"
#include "engine/Channel.h"
#include "engine/Subscription.h"
#include "mine/LevelSettings.h"

// The depth keeper: the mine's reference height (where dropped pieces land and merging miners meet),
// lowered one layer per floor change.
class LevelManager : public Singleton<LevelManager> {
  public:
    // The new reference height, after a floor change.
    static inline engine::Channel<float> OnChangePosition;

    // Starts at a fresh mine's depth, like the camera's target: the fresh start saves before this
    // component's start step takes the height from the record, and must not save a depth of 0.
    float currentY = LevelSettings::startCellsY;

    static float CurrentY() { return Instance().currentY; }

    // The restored depth, set by the progress keeper before this component's start step.
    void LoadHeight(float y) { currentY = y; }
    // One floor down.
    void FloorChange();

  protected:
    void Start() override;

  private:
    engine::Subscription floorSubscription_;
};
