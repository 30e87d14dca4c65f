#pragma once

#include "economy/SpeedsHandler.h"
#include "economy/TapHandler.h"

// The work timings, normal and boosted, and the length of the tap boost.
void ApplySpeedTimings(SpeedsHandler& speeds, TapHandler& tap);
