#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/BoxMath.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/SpatialGrid.h"

class btBoxShape;
class btCollisionObject;

namespace engine {
class BoxCollider;
class Rigidbody;
class Transform;
}  // namespace engine

// What the world keeps about one box. Every part of the world reads and writes these records; the
// RecordTable holds them by id.
namespace engine::physics_detail {

enum class Kind : std::uint8_t { Static, Dynamic, Kinematic };
// Off: disabled. Parked: in the grids (rays see it) but not in Bullet (a flying body is parked too).
// Simulated: in both.
enum class Place : std::uint8_t { Unused, Off, Parked, Simulated };

// What the step reads for every box, packed apart from the rest.
struct Watch {
    const Transform* transform = nullptr;  // set while the box is in the grids
    std::uint64_t seenChange = 0;          // the transform's change count our pose matches
};

struct Entry {
    Transform* transform = nullptr;
    Place place = Place::Unused;
    Kind kind = Kind::Static;
    bool enabled = false;
    bool dirty = false;   // queued for a rebuild
    bool awake = false;   // dynamic: moving (in Bullet or flying); otherwise resting (a fixed box to Bullet)
    bool flying = false;  // awake, out of Bullet, moved by the world itself: nothing is near it
    bool wakeQueued = false;  // in the list of bodies to wake
    bool poseStale = false;   // Bullet's object is not where the box is (it moved while out of Bullet)
    bool fine = true;         // which grid it is in
    int slot = -1;            // index in the simulated list
    int flySlot = -1;         // index in the flying list
    int layer = 0;
    std::uint32_t neededStep = 0;   // last step something moving was near it, or it moved itself
    std::uint32_t movedStep = 0;    // kinematic: last step its transform moved
    std::uint32_t crowdedStep = 0;  // awake: last step it came within reach of something it could meet
    float slowTime = 0.0f;          // flying: how long it has been slow enough to rest
    Vector3 velocity{};             // awake and out of Bullet: of the box centre
    Vector3 spin{};                 // likewise, the angular velocity
    BoxCollider* collider = nullptr;
    Rigidbody* body = nullptr;
    // Made when the box first joins Bullet: boxes far from anything moving never need them.
    btCollisionObject* object = nullptr;  // a btRigidBody unless the box is static
    btBoxShape* shape = nullptr;
    Vector3 halfExtents{};  // world size / 2
    Vector3 offset{};       // the box centre from the object's origin, in the object's rotated frame
    Vector3 center{};       // world
    Quaternion rotation{};
    Aabb box{};
    Aabb previousBox{};  // kinematic: where it was before this step's move
};

inline bool IsAwake(const Entry& e) {
    return e.kind == Kind::Dynamic && e.awake;
}

// Two awake bodies cannot touch within the step: on some axis the gap between their boxes is wider than
// their relative motion can close.
inline bool Apart(const Entry& a, const Entry& b) {
    const Vector3 closing = Abs(a.velocity - b.velocity) * kFixedStep;
    const float turning =
        (a.spin.Magnitude() * MaxOf(a.halfExtents) + b.spin.Magnitude() * MaxOf(b.halfExtents)) * kFixedStep;
    const Vector3 gap{std::max(b.box.min.x - a.box.max.x, a.box.min.x - b.box.max.x),
                      std::max(b.box.min.y - a.box.max.y, a.box.min.y - b.box.max.y),
                      std::max(b.box.min.z - a.box.max.z, a.box.min.z - b.box.max.z)};
    const float margin = 2.0f * kTouch + turning;
    return gap.x > closing.x + margin || gap.y > closing.y + margin || gap.z > closing.z + margin;
}

}  // namespace engine::physics_detail
