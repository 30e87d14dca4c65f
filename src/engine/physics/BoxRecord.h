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

// The grid a box is in: small ones (pieces) in the fine one, large ones (cells) in the coarse one,
// kinematic ones in their own.
enum class GridKind : std::uint8_t { Fine, Coarse, Kinematic };

// What the step reads for a box whose transform moved, packed apart from the rest.
struct Watch {
    Transform* transform = nullptr;  // set while the box is in the grids
    std::uint64_t seenChange = 0;    // the transform's change count our pose matches
    int next = -1;                   // the next box watching the same transform
    std::uint32_t polledRound = 0;   // the last poll that collected it
};

struct Entry {
    Transform* transform = nullptr;
    Place place = Place::Unused;
    Kind kind = Kind::Static;
    bool enabled = false;
    bool dirty = false;   // queued for a rebuild
    bool awake = false;   // dynamic: moving (in Bullet or flying); otherwise resting (a fixed box to Bullet)
    bool flying = false;  // awake, out of Bullet, moved by the world itself: nothing is near it
    bool wakeQueued = false;         // in the list of bodies to wake
    bool supportGone = false;        // and what held it up went: what lies on it wakes too
    bool poseStale = false;          // Bullet's object is not where the box is (it moved while out of Bullet)
    bool kinematicQueued = false;    // in the list of kinematic boxes the game moved
    GridKind grid = GridKind::Fine;  // which grid it is in
    int slot = -1;                   // index in the simulated list
    int flySlot = -1;                // index in the flying list
    int layer = 0;
    std::uint32_t neededStep = 0;   // last step something moving was near it, or it moved itself
    std::uint32_t movedStep = 0;    // kinematic: last step its transform moved
    std::uint32_t crowdedStep = 0;  // awake: last step it came within reach of something it could meet
    float slowTime = 0.0f;          // flying: how long it has been slow enough to rest
    std::uint32_t stillSince = 0;   // awake in Bullet: the step it last moved further than a jitter
    Vector3 stillCenter{};          // and where it was then
    Quaternion stillRotation{};
    float stillTop = 0.0f;  // the top of its box then
    Vector3 velocity{};     // awake and out of Bullet: of the box centre
    Vector3 spin{};         // likewise, the angular velocity
    BoxCollider* collider = nullptr;
    Rigidbody* body = nullptr;
    // Made when the box is placed (or its body linked), so that joining Bullet in a warm frame allocates
    // nothing.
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

// The body moves on from here: its count of still steps starts again.
inline void MarkMoving(Entry& e, std::uint32_t step) {
    e.stillSince = step;
    e.stillCenter = e.center;
    e.stillRotation = e.rotation;
    e.stillTop = e.box.max.y;
}

// Two awake bodies cannot touch within the step: on some axis the gap between their boxes is wider than
// their relative motion can close. Two that move alike without turning (a heap falling together) keep their
// gap, so they cannot press into each other unless they already lie deep inside each other.
inline bool Apart(const Entry& a, const Entry& b) {
    const Vector3 closing = Abs(a.velocity - b.velocity) * kFixedStep;
    const float turning =
        (a.spin.Magnitude() * MaxOf(a.halfExtents) + b.spin.Magnitude() * MaxOf(b.halfExtents)) * kFixedStep;
    const Vector3 gap{std::max(b.box.min.x - a.box.max.x, a.box.min.x - b.box.max.x),
                      std::max(b.box.min.y - a.box.max.y, a.box.min.y - b.box.max.y),
                      std::max(b.box.min.z - a.box.max.z, a.box.min.z - b.box.max.z)};
    if (turning == 0.0f && (a.velocity - b.velocity).SqrMagnitude() < kTogether * kTogether) {
        return gap.x > -kTouch || gap.y > -kTouch || gap.z > -kTouch;
    }
    const float margin = 2.0f * kTouch + turning;
    return gap.x > closing.x + margin || gap.y > closing.y + margin || gap.z > closing.z + margin;
}

// An awake body cannot touch a box that does not move (a cell, a resting body) within the step: the gap is
// wider than twice its own motion. A kinematic box may be moved by the game at any time: never clear.
inline bool ClearOfFixed(const Entry& a, const Entry& fixed) {
    if (fixed.kind == Kind::Kinematic) return false;
    const Vector3 closing = Abs(a.velocity) * (2.0f * kFixedStep);
    const float margin = 2.0f * kTouch + a.spin.Magnitude() * MaxOf(a.halfExtents) * (2.0f * kFixedStep);
    const Aabb& b = fixed.box;
    const Vector3 gap{std::max(b.min.x - a.box.max.x, a.box.min.x - b.max.x),
                      std::max(b.min.y - a.box.max.y, a.box.min.y - b.max.y),
                      std::max(b.min.z - a.box.max.z, a.box.min.z - b.max.z)};
    return gap.x > closing.x + margin || gap.y > closing.y + margin || gap.z > closing.z + margin;
}

// An awake body cannot meet the other box within the step, whatever the other is.
inline bool CannotMeet(const Entry& a, const Entry& other) {
    return IsAwake(other) ? Apart(a, other) : ClearOfFixed(a, other);
}

}  // namespace engine::physics_detail
