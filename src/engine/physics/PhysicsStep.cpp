#include "engine/physics/PhysicsStep.h"

#include <limits>
#include <vector>

#include "engine/Transform.h"
#include "engine/physics/BoxLifecycle.h"
#include "engine/physics/BoxMath.h"
#include "engine/physics/BoxRecord.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/FreeFlight.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WakeRules.h"

namespace engine::physics_detail {

PhysicsStep::PhysicsStep(RecordTable& records, BulletBridge& bullet, FreeFlight& flight, WakeRules& wakes,
                         BoxLifecycle& life)
    : records_(records), bullet_(bullet), flight_(flight), wakes_(wakes), life_(life) {}

void PhysicsStep::StepOnce() {
    ++records_.step;
    ++steps_;
    life_.FlushDirty();
    Poll();
    wakes_.WakeAroundLaterBoxes();
    wakes_.ApplyWakes();
    GatherWork();
    bullet_.Simulate();
    bullet_.WriteBack();
    flight_.MoveFlyers();
    wakes_.WakeOverlapped();
    wakes_.RestSleepers();
    ParkIdle();
    counts_.simulated = static_cast<int>(bullet_.simulated().size() + flight_.flying().size());
    counts_.flying = static_cast<int>(flight_.flying().size());
}

void PhysicsStep::Poll() {
    const std::vector<Watch>& watch = records_.watch;
    int colliders = 0;
    for (int id = 0; id < static_cast<int>(watch.size()); ++id) {
        const Watch& w = watch[id];
        if (w.transform == nullptr) continue;
        ++colliders;
        const std::uint64_t change = w.transform->worldChangeCount();
        if (change != w.seenChange) Moved(id, change);
    }
    counts_.colliders = colliders;
    bullet_.RejoinChangedLayers();
}

void PhysicsStep::Moved(int id, std::uint64_t change) {
    Entry& e = records_.entries[id];
    const Aabb oldBox = e.box;
    const Vector3 oldHalf = e.halfExtents;
    records_.ReadPose(e);
    if (!(e.halfExtents == oldHalf)) {  // rescaled: build it afresh
        life_.Rebuild(id);
        return;
    }
    records_.watch[id].seenChange = change;
    bullet_.FollowMove(e);
    records_.GridOf(e).Move(id, e.box);
    switch (e.kind) {
        case Kind::Static:
            wakes_.WakeLater(oldBox);
            wakes_.WakeLater(e.box);
            break;
        case Kind::Kinematic:
            e.previousBox = e.movedStep == records_.step ? Aabb::Union(e.previousBox, oldBox) : oldBox;
            e.movedStep = records_.step;
            bullet_.Join(id);
            break;
        case Kind::Dynamic:
            wakes_.WakeLater(oldBox);
            wakes_.RequestWake(id);
            break;
    }
}

void PhysicsStep::LandFlyers() {
    const std::vector<int>& flying = flight_.flying();
    for (std::size_t k = 0; k < flying.size();) {
        if (flight_.PathCrowded(flying[k])) {
            bullet_.Join(flying[k]);  // takes it out of the flying list
        } else {
            ++k;
        }
    }
}

void PhysicsStep::GatherWork() {
    bullet_.ReadSpeeds();
    LandFlyers();
    std::vector<Entry>& entries = records_.entries;
    std::vector<int>& found = records_.found;
    const std::vector<int>& simulated = bullet_.simulated();
    const std::uint32_t step = records_.step;
    int moving = static_cast<int>(flight_.flying().size());
    // Bodies joining here are visited too: a flying one brought in must bring in what is near it.
    for (std::size_t k = 0; k < simulated.size(); ++k) {
        const int id = simulated[k];
        Entry& e = entries[id];
        Aabb reach;
        Aabb touch;  // a resting body overlapping it wakes
        bool pushes = false;
        const bool awake = IsAwake(e);
        float momentum = std::numeric_limits<float>::infinity();  // a kinematic body pushes anything
        if (awake) {
            const float turning = e.spin.Magnitude() * MaxOf(e.halfExtents);
            const float speed = e.velocity.Magnitude() + turning;
            reach = e.box.Expanded(kReach + speed * kFixedStep);
            momentum = speed * e.body->mass();
            if (speed > 0.0f) {
                const Vector3 ahead = e.velocity * kFixedStep;
                touch = Aabb::Union(e.box, {e.box.min + ahead, e.box.max + ahead})
                            .Expanded(kTouch + turning * kFixedStep);
                pushes = true;
            }
        } else if (e.kind == Kind::Kinematic && e.movedStep == step) {
            touch = Aabb::Union(e.previousBox, e.box).Expanded(kTouch);
            reach = touch.Expanded(kReach);
            pushes = true;
        } else {
            continue;
        }
        ++moving;
        e.neededStep = step;
        records_.Query(reach, found);
        for (int other : found) {
            if (other == id) continue;
            const Entry& o = entries[other];
            if (awake && IsAwake(o) && Apart(e, o)) continue;
            if (awake) e.crowdedStep = step;
            bullet_.Join(other);  // only adds to the simulated list
            if (!pushes || o.kind != Kind::Dynamic || o.awake || !o.box.Overlaps(touch)) continue;
            if (momentum > kWakeSpeed * (o.body != nullptr ? o.body->mass() : 1.0f))
                wakes_.RequestWake(other);
        }
    }
    counts_.moving = moving;
    wakes_.ApplyWakes(/*settle=*/true);
}

void PhysicsStep::ParkIdle() {
    std::vector<int>& scratch = records_.scratch;
    const std::uint32_t step = records_.step;
    scratch.clear();
    for (int id : bullet_.simulated()) {
        const Entry& e = records_.entries[id];
        if (IsAwake(e) ? step - e.crowdedStep <= kIdleSteps : step - e.neededStep <= kIdleSteps) continue;
        scratch.push_back(id);
    }
    for (int id : scratch) {
        const bool awake = IsAwake(records_.entries[id]);
        bullet_.Leave(id);
        if (awake) flight_.Fly(id);
    }
}

}  // namespace engine::physics_detail
