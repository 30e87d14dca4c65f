/*
 * Runs one fixed step over the shared record table. Changes come in first: dirty records are
 * flushed, moved transforms are read and the wakes they cause applied, so that gathering starts
 * from the right set of awake bodies. Gathering fills Bullet's simulated list, which grows while
 * it is walked, and only then do Bullet and the flyers move. Resting and parking come last, judged
 * on the new state. Queries refill one shared list of found ids, so each result must be used up
 * before the next query.
 */
#include "engine/physics/PhysicsStep.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/physics/BoxLifecycle.h"
#include "engine/physics/BoxMath.h"
#include "engine/physics/BoxRecord.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/FreeFlight.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WakeRules.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

PhysicsStep::PhysicsStep(RecordTable& records, BulletBridge& bullet, FreeFlight& flight, WakeRules& wakes,
                         BoxLifecycle& life)
    : records_(records), bullet_(bullet), flight_(flight), wakes_(wakes), life_(life) {}

void PhysicsStep::StepOnce() {
    // Goes up before anything else, since the stamps written and compared during the step
    // (movedStep, neededStep, crowdedStep) are measured against it.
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
    // Only boxes on transforms that moved, in id order, as if every box were read.
    std::vector<int>& polled = records_.polled;
    polled.clear();
    ++records_.pollRound;
    if (moves_ != nullptr) {
        for (Transform* t : *moves_) {
            t->ForgetNotedMove();
            records_.CollectWatched(*t);
        }
        moves_->clear();
    }
    std::sort(polled.begin(), polled.end());
    for (int id : polled) {
        const Watch& w = records_.watch[id];
        if (w.transform == nullptr) continue;
        const std::uint64_t change = w.transform->worldChangeCount();
        if (change != w.seenChange) Moved(id, change);
    }
    counts_.colliders = records_.watchedCount;
    counts_.polled = static_cast<int>(polled.size());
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
            // Both places matter: what lay on the box at the old one may have lost its support,
            // and what is at the new one may now be overlapped.
            wakes_.WakeLater(oldBox);
            wakes_.WakeLater(e.box);
            break;
        case Kind::Kinematic:
            // The first move in a step starts from the old box; a further one in the same step
            // widens it, so that the whole path is kept.
            e.previousBox = e.movedStep == records_.step ? Aabb::Union(e.previousBox, oldBox) : oldBox;
            e.movedStep = records_.step;
            records_.QueueMovedKinematic(id);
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
            // Moves on only when nothing was removed: after a Join the same index holds a body not
            // yet checked.
            ++k;
        }
    }
}

void PhysicsStep::GatherMovedKinematic(int& moving) {
    std::vector<Entry>& entries = records_.entries;
    std::vector<int>& found = records_.found;
    const std::uint32_t step = records_.step;
    for (int id : records_.movedKinematic) {
        Entry& e = entries[id];
        // Cleared even for entries skipped below: the queue is emptied at the end, and they must
        // be able to queue again.
        e.kinematicQueued = false;
        if (e.kind != Kind::Kinematic || e.place < Place::Parked || e.movedStep != step) continue;
        ++moving;
        const Aabb touch = Aabb::Union(e.previousBox, e.box).Expanded(kTouch);
        records_.QueryUnlessKinematic(touch.Expanded(kReach), found);
        for (int other : found) {
            const Entry& o = entries[other];
            if (other == id || o.kind != Kind::Dynamic) continue;
            if (o.awake) {
                bullet_.Join(id);  // the awake body's own gathering brings it in
            } else if (o.box.Overlaps(touch)) {
                bullet_.Join(id);
                bullet_.Join(other);
                wakes_.RequestWake(other);
            }
        }
    }
    records_.movedKinematic.clear();
}

void PhysicsStep::GatherWork() {
    bullet_.ReadSpeeds();
    LandFlyers();
    std::vector<Entry>& entries = records_.entries;
    std::vector<int>& found = records_.found;
    const std::vector<int>& simulated = bullet_.simulated();
    const std::uint32_t step = records_.step;
    int moving = static_cast<int>(flight_.flying().size());
    GatherMovedKinematic(moving);
    int solved = 0;
    // Bodies joining here are visited too: a flying one brought in must bring in what is near it.
    for (std::size_t k = 0; k < simulated.size(); ++k) {
        const int id = simulated[k];
        Entry& e = entries[id];
        // A resting body is in the list as a fixed box and gathers nothing, so the work does not
        // spread through a whole pile.
        if (!IsAwake(e)) continue;
        const float turning = e.spin.Magnitude() * MaxOf(e.halfExtents);
        const float speed = e.velocity.Magnitude() + turning;
        // At 6 m/s without spin the box grows by 0.08 + 6 / 60 = 0.18 on every side.
        const Aabb reach = e.box.Expanded(kReach + speed * kFixedStep);
        const float momentum = speed * e.body->mass();
        Aabb touch{};  // a resting body overlapping it wakes
        const bool pushes = speed > 0.0f;
        if (pushes) {
            const Vector3 ahead = e.velocity * kFixedStep;
            touch = Aabb::Union(e.box, {e.box.min + ahead, e.box.max + ahead})
                        .Expanded(kTouch + turning * kFixedStep);
        }
        ++moving;
        ++solved;
        e.neededStep = step;
        records_.Query(reach, found);
        for (int other : found) {
            if (other == id) continue;
            const Entry& o = entries[other];
            if (CannotMeet(e, o)) continue;
            e.crowdedStep = step;
            bullet_.Join(other);  // only adds to the simulated list
            if (!pushes || o.kind != Kind::Dynamic || o.awake || !o.box.Overlaps(touch)) continue;
            // A body of mass 2 at 3 m/s carries 6: it wakes a resting body of mass 3 (limit 1.5 *
            // 3 = 4.5) but not one of mass 4, whose limit is exactly 6.
            if (momentum > kWakeSpeed * (o.body != nullptr ? o.body->mass() : 1.0f))
                wakes_.RequestWake(other);
        }
    }
    counts_.moving = moving;
    counts_.solved = solved;
    // Wakes asked for while gathering take effect here, before Bullet runs, so that a body about
    // to be hit can move in this same step.
    wakes_.ApplyWakes(/*settle=*/true);
}

void PhysicsStep::ParkIdle() {
    std::vector<int>& scratch = records_.scratch;
    const std::uint32_t step = records_.step;
    scratch.clear();
    for (int id : bullet_.simulated()) {
        const Entry& e = records_.entries[id];
        // An awake body last crowded at step 100 stays through 103 and leaves at 104; a resting
        // one last needed at 100 stays through 130 and leaves at 131.
        if (IsAwake(e) ? step - e.crowdedStep <= kAloneSteps : step - e.neededStep <= kIdleSteps) continue;
        // Collected first and removed afterwards, because Leave changes the list being walked.
        scratch.push_back(id);
    }
    for (int id : scratch) {
        const bool awake = IsAwake(records_.entries[id]);
        bullet_.Leave(id);
        if (awake) flight_.Fly(id);
    }
}

}  // namespace engine::physics_detail
