#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
class BoxLifecycle;
}
class PhysicsWorld;

// Makes the first BoxCollider on the same object move (while this component is enabled; otherwise the box is
// static). A dynamic body falls (with gravity on), collides and writes its pose back to the transform after
// every physics step; a kinematic body follows its transform as scripts move it and pushes dynamic ones
// aside. Setting the transform of either is a teleport: it takes no speed from the move.
class Rigidbody : public Component {
  public:
    ~Rigidbody() override;

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    float mass() const { return mass_; }
    void SetMass(float mass);
    // World velocity of the box's centre; zero while the body rests, and for a kinematic body.
    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);

    // A resting body costs nothing per step until something can move it.
    bool IsSleeping() const;
    void WakeUp();
    // Rests where it lies from the next physics step on, as if it had come to rest there (a velocity set
    // before is dropped), provided something under it holds it up; with nothing there it falls.
    void Sleep();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class BoxCollider;
    friend class PhysicsWorld;
    friend class physics_detail::BoxLifecycle;
    void Changed();

    bool useGravity_ = true;
    bool kinematic_ = false;
    float mass_ = 1.0f;
    bool velocityPending_ = false;  // set by the game, applied at the next physics step
    bool sleepPending_ = false;     // likewise
    Vector3 velocity_{};
    PhysicsWorld* world_ = nullptr;  // set while enabled (a box on its object can then attach)
    int entry_ = -1;                 // the record of the box it moves
};

}  // namespace engine
