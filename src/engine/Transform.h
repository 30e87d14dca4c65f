#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent. World values are computed from
// the chain of parents on demand, so they are always current.
class Transform {
  public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quaternion r) {
        localRotation_ = r;
        Touch();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Touch();
    }
    // Changes whenever the world pose changes: an own change, a parent's, or re-parenting.
    std::uint64_t worldChangeCount() const {
        std::uint64_t latest = changeStamp_;
        for (const Transform* t = parent_; t != nullptr; t = t->parent_) {
            if (t->changeStamp_ > latest) latest = t->changeStamp_;
        }
        return latest;
    }

    Vector3 position() const;
    Quaternion rotation() const;
    // World scale as the product of the scales up the chain (exact without rotated non-uniform parents).
    Vector3 lossyScale() const;
    void SetPosition(Vector3 world);
    void SetRotation(Quaternion world);
    void SetPositionAndRotation(Vector3 world, Quaternion rotation);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }

    // The object's own axes in world space.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Inverse(rotation()) * world; }

    void Translate(Vector3 worldOffset) { SetPosition(position() + worldOffset); }

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept (the local values change), otherwise the
    // local values are kept. A null parent makes the object a root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    Transform& root();
    bool IsChildOf(const Transform& other) const;

  private:
    friend class GameObject;
    friend class Scene;
    void DetachFromParent();
    void Touch() { changeStamp_ = ++changeClock_; }

    static inline std::uint64_t changeClock_ = 0;  // one clock for every transform: stamps only grow

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::uint64_t changeStamp_ = 0;  // next to parent_: worldChangeCount reads both
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
};

}  // namespace engine
