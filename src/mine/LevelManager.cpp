/*
 * Each floor change lowers the stored height by one layer and then announces it, so listeners find
 * CurrentY already updated.
 */
#include "mine/LevelManager.h"

#include "core/Utilities.h"
#include "mine/MineCellsHandler.h"

void LevelManager::Start() {
    floorSubscription_ = MineCellsHandler::OnFloorChange.Subscribe([this] { FloorChange(); });
}

void LevelManager::FloorChange() {
    currentY -= Utilities::HexOffsetY();
    if (OnChangePosition.listenerCount() > 0) OnChangePosition.Raise(currentY);
}
