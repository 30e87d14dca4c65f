#pragma once

#include <cstddef>
#include <vector>

#include "engine/math/PortableMath.h"
#include "engine/physics/PhysicsTuning.h"

// Awake bodies with nothing within reach that they could meet fly: the world moves them as Bullet would a
// free body (gravity, damping, spin) without Bullet, so that pieces falling through empty space cost a grid
// query each. This keeps the list of flying bodies, moves them, and says when one must join Bullet.
namespace engine::physics_detail {

struct RecordTable;
struct WorldSettings;

class FreeFlight {
  public:
    FreeFlight(RecordTable& records, const WorldSettings& settings);

    void Reserve(std::size_t capacity);
    const std::vector<int>& flying() const { return flying_; }

    // An awake body out of Bullet: the world moves it until something comes near.
    void Fly(int id);
    void Land(int id);
    // Something an awake body out of Bullet could meet lies within reach of its path through the step.
    bool PathCrowded(int id);
    // The world's own step for flying bodies, as Bullet moves a free body: damping, then gravity, then the
    // move. A flying body slow for long enough comes to rest where it is.
    void MoveFlyers();

  private:
    RecordTable& records_;
    const WorldSettings& settings_;
    std::vector<int> flying_;
    // Per step, as Bullet damps (its btPow is PortableMath's too, engine/physics/BulletLibm.h).
    float spinDamping_ = portable::Pow(1.0f - kAngularDamping, kFixedStep);
};

}  // namespace engine::physics_detail
