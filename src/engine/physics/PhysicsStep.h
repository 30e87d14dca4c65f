#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

// One fixed step, in order: the game's changes in, the work gathered, Bullet and free flight run, the
// results out, and what nothing needs any more parked.
//
// Only what can move takes part. Awake bodies bring what they could meet within the step into Bullet, and
// a kinematic body the game moved joins it only when a body it could push is near; what nothing needed for
// kIdleSteps leaves it again. An awake body with nothing within reach that it could meet flies (see
// FreeFlight). Two awake bodies count as able to meet only when their relative motion can close the gap
// between them within the step. A body in Bullet starts flying after kAloneSteps alone; a flying one joins
// Bullet as soon as something comes within its reach. The poll reads only the boxes whose transforms moved.
namespace engine {
class Transform;
}

namespace engine::physics_detail {

class BoxLifecycle;
class BulletBridge;
class FreeFlight;
class WakeRules;
struct RecordTable;

class PhysicsStep {
  public:
    PhysicsStep(RecordTable& records, BulletBridge& bullet, FreeFlight& flight, WakeRules& wakes,
                BoxLifecycle& life);

    // The scene's list of watched transforms that moved, which the poll takes.
    void Follow(std::vector<Transform*>& moves) { moves_ = &moves; }
    void StepOnce();
    const PhysicsWorld::Counts& counts() const { return counts_; }
    std::uint64_t steps() const { return steps_; }

  private:
    void Poll();
    // The game moved the object since the last step.
    void Moved(int id, std::uint64_t change);
    // A flying body joins Bullet when something it could meet comes near.
    void LandFlyers();
    // Everything a moving body may reach within the step joins it (as what it is: a resting body joins as
    // a fixed box), save awake bodies it cannot meet. A body about to hit a resting one fast enough wakes
    // it first, so that the hit moves it; a kinematic body wakes what it touches, so that it can push it.
    void GatherWork();
    // A kinematic body the game moved wakes the resting bodies it touches, so that it can push them, and
    // joins Bullet only when a body it can push is near: cells and other fixed boxes never feel it.
    void GatherMovedKinematic(int& moving);
    // Whatever nothing moving has needed for a while leaves the work; an awake body leaves it to fly once
    // it has been alone for as long.
    void ParkIdle();

    RecordTable& records_;
    BulletBridge& bullet_;
    FreeFlight& flight_;
    WakeRules& wakes_;
    BoxLifecycle& life_;
    PhysicsWorld::Counts counts_;
    std::uint64_t steps_ = 0;
    std::vector<Transform*>* moves_ = nullptr;
};

}  // namespace engine::physics_detail
