/*
 * Sorts out unusable, far-future and backward records first, then credits the time away up to the
 * cap.
 */
#include "economy/AwayTime.h"

#include <cmath>

AwayTime AwayTime::Judge(std::optional<double> recorded, double now, double cap, double minimum) {
    AwayTime result;
    if (!recorded || !std::isfinite(*recorded) || !std::isfinite(now)) return result;
    if (*recorded - now > kFarAhead) {
        result.farAhead = true;
        return result;
    }
    result.hadRecord = true;
    result.away = now - *recorded;
    if (result.away < 0) {
        result.moveRecord = false;
        return result;
    }
    // With minimum 60 and cap 7200, 30 seconds away grant 0, 600 grant 600 and 10000 grant 7200.
    if (result.away < minimum) return result;
    result.capped = result.away > cap;
    result.granted = result.capped ? cap : result.away;
    return result;
}
