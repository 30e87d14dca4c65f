/*
 * Places a point on a straight line between two ends and lifts it by a parabola, in 3D or 2D.
 */
#include "core/MathParabola.h"

#include "engine/math/Mathf.h"

engine::Vector3 MathParabola::Parabola(engine::Vector3 start, engine::Vector3 end, float height, float t) {
    const float s = engine::Clamp01(t);
    const engine::Vector3 m{start.x + (end.x - start.x) * s, start.y + (end.y - start.y) * s,
                            start.z + (end.z - start.z) * s};
    // Hop takes the unclamped t: height 2 adds 2 at t = 0.5, 0 at t = 1 and -6 at t = 1.5.
    return {m.x, m.y + Hop(height, t), m.z};
}

engine::Vector2 MathParabola::Parabola(engine::Vector2 start, engine::Vector2 end, float height, float t) {
    const float s = engine::Clamp01(t);
    const engine::Vector2 m{start.x + (end.x - start.x) * s, start.y + (end.y - start.y) * s};
    return {m.x, m.y + Hop(height, t)};
}
