#pragma once

#include "engine/Component.h"

namespace engine {

// A physics body. Placeholder until the physics engine arrives: it only keeps the two flags the game sets.
class Rigidbody : public Component {
  public:
    bool useGravity() const;
    void SetUseGravity(bool useGravity);
    bool isKinematic() const;
    void SetKinematic(bool kinematic);

  private:
    bool useGravity_ = true;
    bool isKinematic_ = false;
};

}  // namespace engine
