/*
 * Shows the model for the recorded conveyor level at start, then follows upgrade events.
 */
#include "transport/ConveyorStorage.h"

#include "core/EventManager.h"
#include "economy/CurrentMine.h"
#include "transport/ModelTiers.h"

void ConveyorStorage::UpdateModel(int level) {
    ShowModelTier(models, level);
}

void ConveyorStorage::Start() {
    UpdateModel(CurrentMine::Record().conveyorLevel - 1);
    // An upgrade to level 5 arrives here as 4, needing no subtraction.
    conveyorSubscription_ =
        EventManager::OnConveyorUpgrade.Subscribe([this](int level) { UpdateModel(level); });
}
