#include "transport/ConveyorStorage.h"

#include "core/EventManager.h"
#include "progress/LevelBalanceManager.h"
#include "transport/ModelTiers.h"

void ConveyorStorage::UpdateModel(int level) {
    ShowModelTier(models, level);
}

void ConveyorStorage::Start() {
    UpdateModel(LevelBalanceManager::Instance().CurrentConveyrLevel() - 1);
    conveyorSubscription_ =
        EventManager::OnConveyorUpgrade.Subscribe([this](int level) { UpdateModel(level); });
}
