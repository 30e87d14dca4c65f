#pragma once

#include <vector>

#include "engine/events/Subscription.h"
#include "engine/scene/Component.h"

// The storage building at the top of the conveyor; its look follows the conveyor level.
class ConveyorStorage : public engine::Component {
  public:
    std::vector<engine::GameObject*> models;  // scene-configured: one per tier, all but the first inactive

    // `level` is the conveyor level minus 1.
    void UpdateModel(int level);

  protected:
    void Start() override;

  private:
    engine::Subscription conveyorSubscription_;
};
