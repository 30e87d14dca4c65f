/*
 * Reads what the current mine's upgrades buy from the balance tables; a record must be set before
 * any of these reads.
 */
#include "economy/CurrentMine.h"

#include "economy/BalanceInspector.h"
#include "engine/ClassState.h"

namespace {
// The comma expression registers Reset during static initialization and yields true as the
// initializer.
const bool kResetRegistered = (engine::RegisterClassStateReset(&CurrentMine::Reset), true);
}  // namespace

void CurrentMine::Set(LevelData* record) {
    record_ = record;
}

std::int32_t CurrentMine::MinecartSize() {
    return BalanceInspector::Instance().MinecartSize(record_->trolleyLevel);
}

std::int32_t CurrentMine::ConveyorCapacity() {
    return BalanceInspector::Instance().ConveyorSize(record_->conveyorLevel);
}

float CurrentMine::IncomeValue() {
    return BalanceInspector::Instance().IncomeValue(record_->incomeLevel);
}
