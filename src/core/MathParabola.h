#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// A point on a hop of `height` above the straight line from start to end. The line part is clamped at
// the ends; the height term is not, so past t = 1 the point sinks below `end`.
class MathParabola {
  public:
    static engine::Vector3 Parabola(engine::Vector3 start, engine::Vector3 end, float height, float t);
    static engine::Vector2 Parabola(engine::Vector2 start, engine::Vector2 end, float height, float t);

  private:
    static float Hop(float height, float t) { return ((-4 * height) * t) * t + (4 * height) * t; }
};
