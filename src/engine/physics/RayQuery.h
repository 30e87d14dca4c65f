#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/LayerMask.h"

// Rays against the boxes in the grids, simulated or not, with no help from Bullet: most boxes a ray can hit
// are not in Bullet at all.
namespace engine {
struct RaycastHit;
}  // namespace engine

namespace engine::physics_detail {

struct RecordTable;

class RayQuery {
  public:
    explicit RayQuery(RecordTable& records);

    // The records must be up to date (the world flushes the queued changes first).
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, RaycastHit& hit);

  private:
    RecordTable& records_;
};

}  // namespace engine::physics_detail
