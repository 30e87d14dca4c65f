#include "progress/Autosave.h"

#include "core/EventManager.h"
#include "progress/LevelBalanceManager.h"

Autosave::Autosave(LevelBalanceManager& keeper, double now, double intervalSeconds, Steps steps)
    : keeper_(&keeper), interval_(intervalSeconds), steps_(steps), last_(now) {
    // Heard when the level is raised, before the frame ends: the save at the frame's end has the price
    // paid and the level bought together.
    purchase_ = EventManager::OnLevelUpgrade.Subscribe([this](UpgradeButtonType) { purchased_ = true; });
}

bool Autosave::Tick(double now) {
    // A wall clock that stepped back (a steady clock should not) restarts the interval rather than
    // stopping the saves.
    if (now < last_) last_ = now;
    if (keeper_->SaveUnderWay()) return keeper_->StepSave();
    if (!purchased_ && now - last_ < interval_) return false;
    purchased_ = false;
    last_ = now;
    ++saves_;
    if (steps_ == Steps::AllAtOnce) {
        keeper_->Save();
        return true;
    }
    // One that could not begin has failed already (logged).
    if (!keeper_->BeginSave()) return true;
    return keeper_->StepSave();
}
