/*
 * Answers each speed query from the shared instance, as either the normal or the boosted value.
 * The static getters differ only in the pair of fields they hand to Pick.
 */
#include "economy/SpeedsHandler.h"

// Member pointers name the fields before any instance is fetched. The boost is checked on every
// call, so a caller that stores the result keeps the old speed.
float SpeedsHandler::Pick(float SpeedsHandler::*normal, float SpeedsHandler::*boosted) {
    const SpeedsHandler& speeds = Instance();
    return speeds.IsSpeedBoosted() ? speeds.*boosted : speeds.*normal;
}

float SpeedsHandler::MinerDiggingTime() {
    return Pick(&SpeedsHandler::minerDiggingTime, &SpeedsHandler::minerDiggingTimeBoosted);
}
float SpeedsHandler::MinerMoveTime() {
    return Pick(&SpeedsHandler::minerMoveTime, &SpeedsHandler::minerMoveTimeBoosted);
}
float SpeedsHandler::AnimationSpped() {
    return Pick(&SpeedsHandler::animationSpeed, &SpeedsHandler::animationSpeedBoosted);
}
float SpeedsHandler::MinerCollectTime() {
    return Pick(&SpeedsHandler::minerCollectTime, &SpeedsHandler::minerCollectTimeBoosted);
}
float SpeedsHandler::TrolleyMoveTime() {
    return Pick(&SpeedsHandler::trolleyMoveTime, &SpeedsHandler::trolleyMoveTimeBoosted);
}
float SpeedsHandler::TrolleyCollectTime() {
    return Pick(&SpeedsHandler::trolleyCollectTime, &SpeedsHandler::trolleyCollectTimeBoosted);
}
