#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/SpatialGrid.h"

// Small sums on boxes that the records, the step and free flight all do, inline so that the step's loops
// stay as tight as when they lived in one file.
namespace engine::physics_detail {

inline Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline float MaxOf(Vector3 v) {
    return std::max({v.x, v.y, v.z});
}
inline float MinOf(Vector3 v) {
    return std::min({v.x, v.y, v.z});
}

inline Aabb BoundsOf(Vector3 center, Quaternion rotation, Vector3 half) {
    const Vector3 x = Abs(rotation * Vector3{half.x, 0.0f, 0.0f});
    const Vector3 y = Abs(rotation * Vector3{0.0f, half.y, 0.0f});
    const Vector3 z = Abs(rotation * Vector3{0.0f, 0.0f, half.z});
    const Vector3 extent = x + y + z;
    return {center - extent, center + extent};
}

}  // namespace engine::physics_detail
