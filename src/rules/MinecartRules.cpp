/*
 * Places the cart's target on its circuit for a given angle.
 */
#include "rules/MinecartRules.h"

#include "engine/math/PortableMath.h"

MinecartRules::Point MinecartRules::CircuitPoint(const MinecartTuning& tuning, float angle) {
    float sine = 0;
    float cosine = 0;
    engine::portable::SinCos(angle, sine, cosine);
    // Angle 0 is centerX + radius; growing angles turn from x toward z.
    return {tuning.centerX + cosine * tuning.radius, tuning.centerZ + sine * tuning.radius};
}
