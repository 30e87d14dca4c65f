/*
 * Moves dynamic bodies between rest and motion. Wake requests gather in `waking_`, and nothing
 * changes until ApplyWakes works through them and hands each body to Bullet or to free flight;
 * RestSleepers goes the other way. What lies above, below or around a box is looked up in the
 * grids through the shared `found` list, which the next lookup overwrites. Requests run no lookup,
 * so they can be made while walking it.
 */
#include "engine/physics/WakeRules.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/math/PortableMath.h"
#include "engine/physics/BoxRecord.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/FreeFlight.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/WorldSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

WakeRules::WakeRules(RecordTable& records, const WorldSettings& settings, BulletBridge& bullet,
                     FreeFlight& flight)
    : records_(records), settings_(settings), bullet_(bullet), flight_(flight) {
    wakeBoxes_.reserve(256);
}

void WakeRules::Reserve(std::size_t capacity) {
    restChecks_.reserve(capacity);
    waking_.reserve(capacity);
}

void WakeRules::RequestWake(int id, bool supportGone) {
    Entry& e = records_.entries[id];
    if (e.kind != Kind::Dynamic) return;
    // Merged before the queue test, so that a later request can still add lost support to one
    // already waiting.
    e.supportGone = e.supportGone || supportGone;
    if (e.wakeQueued) return;
    e.wakeQueued = true;
    waking_.push_back(id);
}

void WakeRules::ApplyWakes(bool settle) {
    std::vector<Entry>& entries = records_.entries;
    // By index, since WakeAbove appends to this list during the walk: a stack wakes layer by layer
    // within one call. It ends because bodies already awake are not requested again.
    for (std::size_t i = 0; i < waking_.size(); ++i) {
        const int id = waking_[i];
        Entry& e = entries[id];
        // Cleared even for a body skipped below, as a flag left set would block its later
        // requests.
        e.wakeQueued = false;
        if (e.kind != Kind::Dynamic || e.place < Place::Parked) continue;
        if (!e.awake) {
            const bool inBullet = e.place == Place::Simulated;
            // Bullet holds a resting body as a fixed box, so it is taken out before `awake`
            // changes and joined again after.
            if (inBullet) bullet_.Leave(id);
            e.awake = true;
            e.velocity = e.spin = Vector3::zero();
            if (inBullet || (settle && flight_.PathCrowded(id))) {
                bullet_.Join(id);
            } else {
                flight_.Fly(id);
            }
        } else if (e.place == Place::Simulated) {
            // Also resets Bullet's deactivation time, which RestSleepers reads, so the wait for
            // rest starts over.
            e.object->activate(true);
            MarkMoving(e, records_.step);
        }
        e.neededStep = records_.step;
        // It falls, and what lies on it with it: a heap whose support went wakes as a whole, and falls
        // together.
        if (e.supportGone) WakeAbove(e, /*supportGone=*/true);
        e.supportGone = false;
    }
    waking_.clear();
}

// Looks in a thin slab around the top face. A body counts if its bottom is no lower than half its
// own height below that face: with the top at 2, a body 1 tall needs its bottom at 1.5 or higher.
void WakeRules::WakeAbove(const Entry& e, bool supportGone) {
    std::vector<int>& found = records_.found;
    const Aabb above{{e.box.min.x - kTouch, e.box.max.y - kTouch, e.box.min.z - kTouch},
                     {e.box.max.x + kTouch, e.box.max.y + kTouch, e.box.max.z + kTouch}};
    records_.QueryUnlessKinematic(above, found);  // only bodies wake
    for (int other : found) {
        const Entry& o = records_.entries[other];
        if (o.kind != Kind::Dynamic || o.awake) continue;
        // Its bottom lies on our top, not beside us.
        if (o.box.min.y < e.box.max.y - 0.5f * (o.box.max.y - o.box.min.y)) continue;
        RequestWake(other, supportGone);
    }
}

void WakeRules::WakeAround(const Aabb& box) {
    // Only bodies wake: the kinematic grid has none to offer.
    records_.QueryUnlessKinematic(box.Expanded(kTouch), records_.found);
    for (int id : records_.found) RequestWake(id, /*supportGone=*/true);
}

void WakeRules::WakeAroundLaterBoxes() {
    for (std::size_t i = 0; i < wakeBoxes_.size(); ++i) WakeAround(wakeBoxes_[i]);
    wakeBoxes_.clear();
}

// Only parked bodies still at rest are tested. The ids have a list of their own because Supported
// refills `found` for each one.
void WakeRules::CheckRests() {
    for (int id : restChecks_) {
        const Entry& e = records_.entries[id];
        if (e.kind == Kind::Dynamic && !e.awake && e.place == Place::Parked && !Supported(id))
            RequestWake(id);
    }
    restChecks_.clear();
}

// The slab is drawn in at the sides so that a neighbour merely touching a side face does not count
// as support. Kinematic boxes can hold a body up, hence the full Query here.
bool WakeRules::Supported(int id) {
    const Entry& e = records_.entries[id];
    const Aabb under{{e.box.min.x + kTouch, e.box.min.y - kTouch, e.box.min.z + kTouch},
                     {e.box.max.x - kTouch, e.box.min.y + kTouch, e.box.max.z - kTouch}};
    const float halfHeight = 0.5f * (e.box.max.y - e.box.min.y);
    // Clamped because the layer serves as an array index and as a shift count.
    const int layer = std::clamp(e.transform->gameObject().layer(), 0, 31);
    records_.Query(under, records_.found);
    for (int other : records_.found) {
        const Entry& o = records_.entries[other];
        if (other == id || (o.kind == Kind::Dynamic && o.awake)) continue;
        // For a body reaching from 1 to 2, a support's top may be at most 1.5.
        if (o.box.max.y > e.box.min.y + halfHeight) continue;  // beside it or around it, not under it
        const int otherLayer = std::clamp(o.transform->gameObject().layer(), 0, 31);
        if ((settings_.layerMasks[layer] & (1u << otherLayer)) == 0) continue;
        return true;
    }
    return false;
}

void WakeRules::WakeOverlapped() {
    const btCollisionDispatcher& dispatcher = bullet_.dispatcher();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int a = m->getBody0()->getUserIndex();
        const int b = m->getBody1()->getUserIndex();
        const int resting = IsResting(a) ? a : IsResting(b) ? b : -1;
        if (resting < 0) continue;
        for (int c = 0; c < m->getNumContacts(); ++c) {
            // Bullet reports penetration as a negative distance.
            if (m->getContactPoint(c).getDistance() < -kTouch) {
                RequestWake(resting);
                break;
            }
        }
    }
    // Waking takes bodies out of Bullet and puts them back, which can change the manifolds, so it
    // waits until the walk over them is done.
    ApplyWakes();
}

bool WakeRules::IsResting(int id) const {
    return id >= 0 && records_.entries[id].kind == Kind::Dynamic && !records_.entries[id].awake;
}

void WakeRules::RestSleepers() {
    std::vector<int>& scratch = records_.scratch;
    scratch.clear();
    const std::uint32_t step = records_.step;
    // The dot product of two unit quaternions is the cosine of half the angle between them, so the
    // limit is halved too. The absolute value below is needed because q and -q are the same
    // rotation.
    const float stillCos = portable::Cos(0.5f * kStillTurn);
    for (int id : bullet_.simulated()) {
        Entry& e = records_.entries[id];
        if (e.kind != Kind::Dynamic || !e.awake) continue;
        if (e.object->getActivationState() == ISLAND_SLEEPING ||
            e.object->getDeactivationTime() > kRestSeconds) {
            scratch.push_back(id);
            continue;
        }
        // Measured from the pose where the body was last marked as moving, not from the previous
        // step, so a slow creep adds up until it counts.
        const bool drifted = (e.center - e.stillCenter).SqrMagnitude() > kStillDrift * kStillDrift ||
                             std::abs(Dot(e.rotation, e.stillRotation)) < stillCos;
        const bool dropped = e.box.max.y < e.stillTop - kSettleDrop;
        if (drifted || dropped) {
            // This only queues the bodies above; they wake at the next ApplyWakes.
            WakeAbove(e, /*supportGone=*/false);  // what lies on it follows it down or aside
            MarkMoving(e, step);
        } else if (step - e.stillSince >= kStillSteps) {
            scratch.push_back(id);
        }
    }
    // Done after the walk, since leaving and joining would alter the list of simulated bodies
    // being walked. As in ApplyWakes, the flag changes between the two calls, here so that the
    // body returns as a fixed box.
    for (int id : scratch) {
        bullet_.Leave(id);
        records_.entries[id].awake = false;
        bullet_.Join(id);
    }
}

}  // namespace engine::physics_detail
