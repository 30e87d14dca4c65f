#include "rules/MinerTuning.h"

#include "economy/BalanceInspector.h"
#include "economy/SpeedsHandler.h"

MinerTuning MinerTuning::Now() {
    // One look at the speed settings a frame, for every miner: the boost picks both values or neither.
    const SpeedsHandler& speeds = SpeedsHandler::Instance();
    if (speeds.IsSpeedBoosted()) return {speeds.minerMoveTimeBoosted, speeds.minerDiggingTimeBoosted};
    return {speeds.minerMoveTime, speeds.minerDiggingTime};
}

MinerTuning MinerTuning::Unattended() {
    const SpeedsHandler& speeds = SpeedsHandler::Instance();
    return {speeds.minerMoveTime, speeds.minerDiggingTime};
}

std::int32_t MinerTuning::FreshTopLayerHP(const BalanceInspector& tables) {
    return tables.minerDamage;
}
