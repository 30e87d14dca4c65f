/*
 * Splits a frame's elapsed seconds into equal steps, dropping whatever exceeds the most steps
 * allowed.
 */
#include "render/CatchUpSteps.h"

#include <cmath>

namespace render {

CatchUpSteps::Plan CatchUpSteps::For(double elapsed, int framesPerSecond) {
    Plan plan;
    if (!(elapsed > 0)) {
        plan.step = 1.0f / static_cast<float>(framesPerSecond > 0 ? framesPerSecond : 60);
        return plan;
    }
    const double longest = kMaxStep * static_cast<double>(kMaxSteps);
    double lived = elapsed;
    if (lived > longest) {
        plan.dropped = lived - longest;
        lived = longest;
    }
    // 0.1 s is about 1.5 longest steps, so 2 of 0.05 s; the tiny subtraction absorbs rounding
    // error.
    const double count = std::ceil(lived / static_cast<double>(kMaxStep) - 1e-9);
    plan.count = count < 1 ? 1 : static_cast<int>(count);
    plan.step = static_cast<float>(lived / plan.count);
    return plan;
}

}  // namespace render
