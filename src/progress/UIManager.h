#pragma once

#include "core/UpgradeButtonType.h"
#include "engine/events/Subscription.h"
#include "engine/scene/Component.h"

class ButtonStarsHandler;

// The upgrade panel's purchases: pays the price, makes the change in the mine and raises the level.
class UIManager : public engine::Component {
  public:
    // Scene-configured.
    ButtonStarsHandler* conveyorStars = nullptr;
    ButtonStarsHandler* minecartStars = nullptr;

    void OnUpgradeClick(UpgradeButtonType type);

  protected:
    void Start() override;

  private:
    engine::Subscription upgradeClickSubscription_;
};
