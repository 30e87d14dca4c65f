#include "scene/SpeedTimings.h"

namespace {
struct Timing {
    float SpeedsHandler::*normal;
    float SpeedsHandler::*boosted;
    float normalValue;
    float boostedValue;
};

// A fresh mine's 1-HP cells break 2 s after a miner sets off (1 s walk, one 1 s swing; 4-HP cells take 5 s),
// and tapping halves the swing and shortens the walk, so that it plainly pays to tap.
constexpr Timing kTimings[] = {
    {&SpeedsHandler::minerDiggingTime, &SpeedsHandler::minerDiggingTimeBoosted, 1.0f, 0.5f},
    {&SpeedsHandler::minerMoveTime, &SpeedsHandler::minerMoveTimeBoosted, 1.0f, 0.6f},
    {&SpeedsHandler::minerCollectTime, &SpeedsHandler::minerCollectTimeBoosted, 1.0f, 0.5f},
    {&SpeedsHandler::animationSpeed, &SpeedsHandler::animationSpeedBoosted, 2.0f, 2.4f},  // strides per walk
    {&SpeedsHandler::trolleyMoveTime, &SpeedsHandler::trolleyMoveTimeBoosted, 4.0f, 3.0f},
    {&SpeedsHandler::trolleyCollectTime, &SpeedsHandler::trolleyCollectTimeBoosted, 0.5f, 0.3f},
};
constexpr float kTimeBetweenTaps = 2.0f;
}  // namespace

void ApplySpeedTimings(SpeedsHandler& speeds, TapHandler& tap) {
    for (const Timing& t : kTimings) {
        speeds.*t.normal = t.normalValue;
        speeds.*t.boosted = t.boostedValue;
    }
    tap.timeBetweenTaps = kTimeBetweenTaps;
    speeds.tapHandler = &tap;
}
