#pragma once

#include "core/UpgradeButtonType.h"
#include "engine/Event.h"

// The four channels that have no single owner among the game's components. The others live on the class
// that raises them (LevelManager, MoneyHandler, MineCellsHandler, MinersController, Generator).
class EventManager {
  public:
    EventManager() = delete;

    // Prices announced to the upgrade buttons; the integer minimum as price means "cannot be bought now".
    static inline engine::Event<UpgradeButtonType, float> UpdatePrice;
    // The player pressed an upgrade button.
    static inline engine::Event<UpgradeButtonType> OnUpgradeClick;
    // An upgrade level of the current mine went up (the record already holds the new level).
    static inline engine::Event<UpgradeButtonType> OnLevelUpgrade;
    // The conveyor's new level minus 1.
    static inline engine::Event<int> OnConveyorUpgrade;
};
