#pragma once

#include "core/UpgradeButtonType.h"
#include "engine/Channel.h"

// The four channels that have no single owner among the game's components. The others live on the class
// that raises them (LevelManager, MoneyHandler, MineCellsHandler, MinersController, Generator).
class EventManager {
  public:
    EventManager() = delete;

    // Prices announced to the upgrade buttons; the integer minimum as price means "cannot be bought now".
    static inline engine::Channel<UpgradeButtonType, float> UpdatePrice;
    // The player pressed an upgrade button.
    static inline engine::Channel<UpgradeButtonType> OnUpgradeClick;
    // An upgrade level of the current mine went up (the record already holds the new level).
    static inline engine::Channel<UpgradeButtonType> OnLevelUpgrade;
    // The conveyor's new level minus 1.
    static inline engine::Channel<int> OnConveyorUpgrade;
};
