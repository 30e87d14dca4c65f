/*
 * Looks up what the current mine's levels buy in the balance tables on each call, so an upgrade
 * shows at once.
 */
#include "economy/CurrentMine.h"

#include "economy/BalanceInspector.h"

void CurrentMine::Set(LevelData* record) {
    // Only the pointer is kept, so the record must outlive its use here.
    Held().record = record;
}

std::int32_t CurrentMine::MinecartSize() {
    return BalanceInspector::Instance().MinecartSize(Record().trolleyLevel);
}

std::int32_t CurrentMine::ConveyorCapacity() {
    return BalanceInspector::Instance().ConveyorSize(Record().conveyorLevel);
}

float CurrentMine::IncomeValue() {
    return BalanceInspector::Instance().IncomeValue(Record().incomeLevel);
}
