#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

namespace physics_detail {
class BoxLifecycle;
}
class PhysicsWorld;
class Rigidbody;

// A box for physics and rays: `center` and `size` are in the object's local frame and scale with the
// transform's lossy scale. Static unless the object has a Rigidbody; it takes part while it is active and
// enabled.
class BoxCollider : public Component {
  public:
    BoxCollider() = default;
    BoxCollider(Vector3 center, Vector3 size) : center_(center), size_(size) {}
    ~BoxCollider() override;

    Vector3 center() const { return center_; }
    Vector3 size() const { return size_; }
    void SetCenter(Vector3 center);
    void SetSize(Vector3 size);
    // The enabled Rigidbody that moves this box, or null for a static box.
    Rigidbody* attachedRigidbody() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;
    friend class physics_detail::BoxLifecycle;

    Vector3 center_{};
    Vector3 size_ = Vector3::one();
    PhysicsWorld* world_ = nullptr;
    int entry_ = -1;  // the world's record of this box
};

}  // namespace engine
