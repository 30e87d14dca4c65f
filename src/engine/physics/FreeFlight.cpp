/*
 * Moves awake bodies that are out of Bullet, using the velocity and spin in their records. Fly
 * lists a body, MoveFlyers advances the listed ones by one step and puts the slow ones to rest,
 * and Land unlists a body. PathCrowded tells whether a body might meet another box soon. flySlot
 * is a body's index in flying_, so the two change together.
 */
#include "engine/physics/FreeFlight.h"

#include <LinearMath/btTransformUtil.h>

#include "engine/math/PortableMath.h"
#include "engine/physics/BoxMath.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldSettings.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

namespace {

// Bullet's step of a free body's pose (btTransformUtil::integrateTransform, the exponential map), with
// the sine and cosine that give the same bits on every platform.
btTransform Integrated(const btTransform& from, const btVector3& velocity, const btVector3& spin, float dt) {
    btTransform to;
    to.setOrigin(from.getOrigin() + velocity * dt);
    const float angle2 = spin.length2();
    float angle = angle2 > SIMD_EPSILON ? btSqrt(angle2) : 0.0f;
    // Caps the turn in one step at Bullet's limit of an eighth of a turn; with a dt of 0.02 that
    // is about 39 radians a second.
    if (angle * dt > ANGULAR_MOTION_THRESHOLD) angle = ANGULAR_MOTION_THRESHOLD / dt;
    // Near zero the sine's series replaces the division, which also covers the angle of exactly 0
    // set above.
    const btVector3 axis = angle < 0.001f
                               ? spin * (0.5f * dt - (dt * dt * dt) * 0.020833333333f * angle * angle)
                               : spin * (portable::Sin(0.5f * angle * dt) / angle);
    const btQuaternion turn(axis.x(), axis.y(), axis.z(), portable::Cos(angle * dt * 0.5f));
    // The turn goes on the left because spin is in world axes.
    btQuaternion rotation = turn * from.getRotation();
    rotation.safeNormalize();
    if (rotation.length2() > SIMD_EPSILON) {
        to.setRotation(rotation);
    } else {
        to.setBasis(from.getBasis());
    }
    return to;
}

}  // namespace

FreeFlight::FreeFlight(RecordTable& records, const WorldSettings& settings)
    : records_(records), settings_(settings) {}

void FreeFlight::Reserve(std::size_t capacity) {
    flying_.reserve(capacity);
}

void FreeFlight::Fly(int id) {
    Entry& e = records_.entries[id];
    if (e.flying) return;
    e.flying = true;
    e.slowTime = 0.0f;
    e.flySlot = static_cast<int>(flying_.size());
    flying_.push_back(id);
}

// The body must be flying. Its speed and awake flag stay, so that a Join can hand the speed to
// Bullet.
void FreeFlight::Land(int id) {
    Entry& e = records_.entries[id];
    const int last = flying_.back();
    flying_[e.flySlot] = last;
    records_.entries[last].flySlot = e.flySlot;
    flying_.pop_back();
    e.flySlot = -1;
    e.flying = false;
}

bool FreeFlight::PathCrowded(int id) {
    const Entry& e = records_.entries[id];
    const Vector3 ahead = e.velocity * kFixedStep;
    const float turning = e.spin.Magnitude() * MaxOf(e.halfExtents) * kFixedStep;
    // Covers the box now and one step ahead: falling at 10 with a step of 0.02, it reaches 0.2
    // further down, plus the margin. CannotMeet then judges each box found.
    const Aabb path = Aabb::Union(e.box, {e.box.min + ahead, e.box.max + ahead}).Expanded(kReach + turning);
    records_.Query(path, records_.found);
    for (int other : records_.found) {
        if (other == id) continue;
        if (!CannotMeet(e, records_.entries[other])) return true;
    }
    return false;
}

void FreeFlight::MoveFlyers() {
    std::vector<int>& scratch = records_.scratch;
    scratch.clear();
    for (int id : flying_) {
        Entry& e = records_.entries[id];
        e.spin *= spinDamping_;
        // Speed changes before position: from rest, with gravity -10 and a step of 0.02, the speed
        // becomes -0.2 and the first move is -0.004.
        if (e.body->useGravity()) e.velocity += settings_.gravity * kFixedStep;
        if (e.spin == Vector3::zero()) {  // a fall without a turn
            e.center += e.velocity * kFixedStep;
        } else {
            const btTransform from = PoseOf(e);
            const btTransform to = Integrated(from, Bt(e.velocity), Bt(e.spin), kFixedStep);
            e.center = FromBt(to.getOrigin());
            e.rotation = FromBt(to.getRotation());
        }
        e.box = BoundsOf(e.center, e.rotation, e.halfExtents);
        e.transform->SetPositionAndRotation(e.center - e.rotation * e.offset, e.rotation);
        records_.watch[id].seenChange = e.transform->worldChangeCount();
        records_.GridOf(e).Move(id, e.box);
        e.poseStale = true;
        const bool slow = e.velocity.SqrMagnitude() < kRestLinearSpeed * kRestLinearSpeed &&
                          e.spin.SqrMagnitude() < kRestAngularSpeed * kRestAngularSpeed;
        // One faster step restarts the count, so a body that is slow just briefly, as at the top
        // of a throw, flies on.
        e.slowTime = slow ? e.slowTime + kFixedStep : 0.0f;
        if (e.slowTime > kRestSeconds) scratch.push_back(id);
    }
    // Done after the walk, because Land reorders flying_. The speeds are zeroed since a resting
    // body is a fixed box at its next join.
    for (int id : scratch) {
        Land(id);
        Entry& e = records_.entries[id];
        e.awake = false;
        e.velocity = e.spin = Vector3::zero();
    }
}

}  // namespace engine::physics_detail
