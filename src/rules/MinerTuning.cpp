#include "rules/MinerTuning.h"

#include "economy/BalanceInspector.h"
#include "economy/SpeedsHandler.h"

MinerTuning MinerTuning::Now() {
    return {SpeedsHandler::MinerMoveTime(), SpeedsHandler::MinerDiggingTime()};
}

MinerTuning MinerTuning::Unattended() {
    const SpeedsHandler& speeds = SpeedsHandler::Instance();
    return {speeds.minerMoveTime, speeds.minerDiggingTime};
}

std::int32_t MinerTuning::FreshTopLayerHP(const BalanceInspector& tables) {
    return tables.minerDamage;
}
