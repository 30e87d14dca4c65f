/*
 * Shows the rail look for the conveyor's level, first from the mine's record, then whenever a
 * conveyor upgrade is announced.
 */
#include "scene/ShaftRails.h"

#include "core/EventManager.h"
#include "economy/CurrentMine.h"
#include "transport/ModelTiers.h"

void ShaftRails::UpdateModel(int level) {
    ShowModelTier(models, level);
}

void ShaftRails::Start() {
    UpdateModel(CurrentMine::Record().conveyorLevel - 1);
    conveyorSubscription_ =
        EventManager::OnConveyorUpgrade.Subscribe([this](int level) { UpdateModel(level); });
}
