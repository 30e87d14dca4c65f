#pragma once

#include "engine/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

// A box-shaped collision volume in the object's own frame. Placeholder until the physics engine arrives:
// data only.
class BoxCollider : public Component {
  public:
    Vector3 center = Vector3::zero();
    Vector3 size = Vector3::one();
};

}  // namespace engine
