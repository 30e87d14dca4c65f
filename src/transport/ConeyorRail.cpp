#include "transport/ConeyorRail.h"

#include "core/EventManager.h"
#include "economy/LevelBalanceManager.h"
#include "engine/ObjectRef.h"
#include "transport/ModelTiers.h"

void ConeyorRail::UpdateModel(int level) {
    ShowModelTier(models, level);
}

void ConeyorRail::ShowCurrentLevel() {
    UpdateModel(LevelBalanceManager::Instance().CurrentConveyrLevel() - 1);
}

void ConeyorRail::OnTakeFromPool() {
    ShowCurrentLevel();
}

void ConeyorRail::Start() {
    ShowCurrentLevel();
    // A segment given back to a full pool is destroyed: the listener must not outlive it.
    EventManager::OnConveyorUpgrade.Subscribe([rail = engine::ObjectRef<ConeyorRail>(this)](int level) {
        if (rail) rail->UpdateModel(level);
    });
}
