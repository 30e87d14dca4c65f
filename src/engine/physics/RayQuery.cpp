/*
 * Finds the nearest box along a ray. The grids give the candidates around the ray's segment, the
 * layer mask thins them out, and each one left gets an exact test in its own frame. The direction
 * is made unit length first, so the ray parameter is a distance throughout.
 */
#include "engine/physics/RayQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/math/Quaternion.h"
#include "engine/physics/BoxRecord.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/RecordTable.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {
namespace {

// Entry distance of a ray into a box, or a negative number when it misses or starts inside.
float RayIntoBox(Vector3 origin, Vector3 direction, float maxDistance, Vector3 center, Quaternion rotation,
                 Vector3 half, Vector3& normal) {
    // In the box's own frame the box is axis-aligned, and the ray is inside it where its intervals
    // between the three pairs of faces overlap.
    const Quaternion toBox = Inverse(rotation);
    const Vector3 o = toBox * (origin - center);
    const Vector3 d = toBox * direction;
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    const float hs[3] = {half.x, half.y, half.z};
    float nearest = -std::numeric_limits<float>::infinity();
    float farthest = std::numeric_limits<float>::infinity();
    int axis = -1;
    float side = 0.0f;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to these faces either misses outright or is not limited by them; dividing
        // would blow up.
        if (std::fabs(ds[a]) < 1e-12f) {
            if (os[a] < -hs[a] || os[a] > hs[a]) return -1.0f;
            continue;
        }
        float t1 = (-hs[a] - os[a]) / ds[a];
        float t2 = (hs[a] - os[a]) / ds[a];
        float entrySide = -1.0f;
        // From x = 5 heading along -x at half extent 1, t1 = 6 and t2 = 4: swapped, the ray enters
        // at 4 through the + face.
        if (t1 > t2) {
            std::swap(t1, t2);
            entrySide = 1.0f;
        }
        if (t1 > nearest) {
            nearest = t1;
            axis = a;
            side = entrySide;
        }
        farthest = std::min(farthest, t2);
    }
    // A negative entry distance means the box is behind the origin or contains it.
    if (axis < 0 || nearest > farthest || nearest < 0.0f || nearest > maxDistance) return -1.0f;
    Vector3 local{};
    (axis == 0 ? local.x : axis == 1 ? local.y : local.z) = side;
    normal = rotation * local;
    return nearest;
}

}  // namespace

RayQuery::RayQuery(RecordTable& records) : records_(records) {}

bool RayQuery::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                       RaycastHit& hit) {
    const float length = direction.Magnitude();
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
    const Vector3 dir = direction / length;
    // Keeps the segment finite even when the caller passes infinity.
    const float range = std::min(maxDistance, kMaxRayLength);
    const Vector3 end = origin + dir * range;
    const Aabb segment{{std::min(origin.x, end.x), std::min(origin.y, end.y), std::min(origin.z, end.z)},
                       {std::max(origin.x, end.x), std::max(origin.y, end.y), std::max(origin.z, end.z)}};
    // A slanted ray's bounding box takes in far more than the ray touches, hence the exact test
    // below.
    records_.Query(segment, records_.found);
    float best = std::numeric_limits<float>::infinity();
    int bestId = -1;
    Vector3 bestNormal{};
    for (int id : records_.found) {
        const Entry& e = records_.entries[id];
        if (!mask.Contains(e.transform->gameObject().layer())) continue;
        Vector3 normal;
        const float t = RayIntoBox(origin, dir, range, e.center, e.rotation, e.halfExtents, normal);
        if (t >= 0.0f && t < best) {
            best = t;
            bestId = id;
            bestNormal = normal;
        }
    }
    // A miss leaves the caller's hit untouched.
    if (bestId < 0) return false;
    hit.point = origin + dir * best;
    hit.normal = bestNormal;
    hit.distance = best;
    hit.collider = records_.entries[bestId].collider;
    return true;
}

}  // namespace engine::physics_detail
