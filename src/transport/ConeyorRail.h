#pragma once

#include <vector>

#include "core/IPoolObj.h"
#include "engine/events/Subscription.h"
#include "engine/scene/Component.h"

// One segment of the conveyor's rails down the shaft; its look follows the conveyor level. Pooled.
class ConeyorRail : public engine::Component, public IPoolObj {
  public:
    // Scene-configured.
    PoolTag poolTag = PoolTag::Rail;
    std::vector<engine::GameObject*> models;  // one per tier, all but the first inactive

    // `level` is the conveyor level minus 1.
    void UpdateModel(int level);

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override {}
    void OnTakeFromPool() override;

  protected:
    void Start() override;

  private:
    void ShowCurrentLevel();

    engine::Subscription conveyorSubscription_;
};
