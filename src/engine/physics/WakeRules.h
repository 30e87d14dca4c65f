#pragma once

#include <cstddef>
#include <vector>

#include "engine/physics/SpatialGrid.h"

// When a body rests and when it wakes. A resting body is a fixed box to Bullet, so that a covered floor is
// not one huge island that any landing wakes as a whole. It wakes when a body is about to hit it hard
// enough or lies deep inside it, when what holds it up goes away or moves from under it, when a kinematic
// body touches it, or when the game changes it. An awake body that stays slow for kRestSeconds rests again.
namespace engine::physics_detail {

class BulletBridge;
struct Entry;
class FreeFlight;
struct RecordTable;
struct WorldSettings;

class WakeRules {
  public:
    WakeRules(RecordTable& records, const WorldSettings& settings, BulletBridge& bullet, FreeFlight& flight);

    void Reserve(std::size_t capacity);

    // `supportGone`: what held it up went or moved; what lies on it wakes with it.
    void RequestWake(int id, bool supportGone = false);
    // Wakes the requested bodies. What rests on them wakes with them if their support went, otherwise once
    // they move from under it (RestSleepers): a body woken by a landing that only jitters in place leaves
    // the pile on it at rest. Side neighbours wake if a push comes. A body that was a fixed box in Bullet
    // stays there; the others fly until the step's gathering (or, once it is done, `settle`) finds something
    // near them.
    void ApplyWakes(bool settle = false);

    // Where a box was or went: what rests there must wake at the next step.
    void WakeLater(const Aabb& box) { wakeBoxes_.push_back(box); }
    void WakeAroundLaterBoxes();

    // A body the game put to rest: once every box is in the grids, does it lie on something?
    void CheckRestLater(int id) { restChecks_.push_back(id); }
    void CheckRests();

    // A body lying deep inside a resting one (the game put it there): the two must push apart. Bullet
    // separates deep overlaps by moving the bodies, so the resting one must take part.
    void WakeOverlapped();
    // Bodies slow for long enough, or lying still, come to rest; one that moved from where it was wakes
    // what lies on it.
    void RestSleepers();

  private:
    void WakeAround(const Aabb& box);
    // The resting bodies lying on its top.
    void WakeAbove(const Entry& e, bool supportGone);
    bool IsResting(int id) const;
    // Something it does not pass through lies right under it: a box whose top is at its bottom (or a
    // little into it), across more than a sliver of its underside, and not moving.
    bool Supported(int id);

    RecordTable& records_;
    const WorldSettings& settings_;
    BulletBridge& bullet_;
    FreeFlight& flight_;
    std::vector<int> waking_;
    std::vector<Aabb> wakeBoxes_;
    std::vector<int> restChecks_;  // bodies the game put to rest: do they lie on something?
};

}  // namespace engine::physics_detail
