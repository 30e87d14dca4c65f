/*
 * Picks the segment's model from the recorded conveyor level on start and on leaving the pool,
 * then from upgrade events.
 */
#include "transport/ConeyorRail.h"

#include "core/EventManager.h"
#include "economy/CurrentMine.h"
#include "transport/ModelTiers.h"

void ConeyorRail::UpdateModel(int level) {
    ShowModelTier(models, level);
}

void ConeyorRail::ShowCurrentLevel() {
    UpdateModel(CurrentMine::Record().conveyorLevel - 1);
}

void ConeyorRail::OnTakeFromPool() {
    ShowCurrentLevel();
}

void ConeyorRail::Start() {
    ShowCurrentLevel();
    // The event already carries the level minus 1, so it passes through unchanged.
    conveyorSubscription_ =
        EventManager::OnConveyorUpgrade.Subscribe([this](int level) { UpdateModel(level); });
}
