#pragma once

#include <vector>

#include "engine/events/Subscription.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// The conveyor's rails as drawn, a stretch of them in one object: like a rail segment it shows the look of
// the conveyor's tier, but it is not one of the segments the conveyor lays and counts.
class ShaftRails : public engine::Component {
  public:
    // Scene-configured: one look per tier, all but the first inactive.
    std::vector<engine::GameObject*> models;

    // `level` is the conveyor level minus 1.
    void UpdateModel(int level);

  protected:
    void Start() override;

  private:
    engine::Subscription conveyorSubscription_;
};
