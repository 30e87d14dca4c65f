#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class GameObject;

// Position, rotation and scale of a scene object relative to its parent. World values come from a cached
// world matrix that is rebuilt only after this transform or one of its parents changed (a dirty check by
// change count, so that moving a parent costs nothing until someone reads a child).
class Transform {
  public:
    explicit Transform(GameObject& owner);
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion r);
    void SetLocalScale(Vector3 s);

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

    Matrix4x4 localToWorldMatrix() const { return World().matrix; }
    Matrix4x4 worldToLocalMatrix() const { return WorldInverse(); }
    Vector3 TransformPoint(Vector3 local) const { return World().matrix.MultiplyPoint(local); }
    Vector3 InverseTransformPoint(Vector3 world) const { return WorldInverse().MultiplyPoint(world); }
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Inverse(rotation()) * world; }

    void Translate(Vector3 worldOffset) { SetPosition(position() + worldOffset); }

    // Changes whenever the world pose of this transform changes, whatever the cause: its own local values,
    // any parent's, or a new parent. Writing a value equal to the current one changes nothing. Physics
    // keeps the count it saw after its own write-back, so a different count means game code moved it.
    std::uint64_t worldChangeCount() const;

    // For the physics world, which follows the transforms its boxes are on. A watched transform (a count:
    // several boxes may watch one) and every parent of one hear of their world pose's changes: the changed
    // transform is put on the scene's list of watched moves, once until that list is taken, so that physics
    // looks only at what moved. `watchTag` is the physics world's own mark on the transform.
    void Watch(bool watch);
    std::uint32_t watchedInSubtree() const { return watchedBelow_; }
    int watchTag() const { return watchTag_; }
    void SetWatchTag(int tag) { watchTag_ = tag; }
    // Taken off the scene's list.
    void ForgetNotedMove() { moveNoted_ = false; }

    Transform* parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world pose is kept (the local values change), otherwise the
    // local values are kept. A null parent makes the object a root. Activation changes that follow from
    // the new parent (creation, enable and disable steps) see the final pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Room for this many more children, so that adding them in play allocates nothing.
    void ReserveChildren(std::size_t more) { children_.reserve(children_.size() + more); }
    Transform& GetChild(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    Transform& root();
    bool IsChildOf(const Transform& other) const;

  private:
    friend class GameObject;
    friend class Scene;
    friend class Destruction;
    friend class MeshGrid;

    struct WorldPose {
        Matrix4x4 matrix;
        Quaternion rotation;
        std::uint64_t count = 0;  // the worldChangeCount it was built for
    };
    const WorldPose& World() const;
    const Matrix4x4& WorldInverse() const;
    void Changed();
    void DetachFromParent();
    // Adds to the count of watched transforms below every parent up the chain.
    void AddWatchedToParents(std::int64_t delta);

    // Every change anywhere takes the next number, so the largest number up a chain only ever grows.
    static inline std::uint64_t changeClock_ = 0;

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_ = Quaternion::identity();
    Vector3 localScale_ = Vector3::one();
    std::uint64_t localChange_;  // when this transform's own values or parent last changed
    mutable WorldPose world_;
    mutable Matrix4x4 inverse_;
    mutable std::uint64_t inverseCount_ = 0;
    std::uint32_t watchers_ = 0;
    std::uint32_t watchedBelow_ = 0;  // watched transforms in this subtree, itself included
    int watchTag_ = -1;
    bool moveNoted_ = false;        // on the scene's list of watched moves
    std::uint32_t movedRound_ = 0;  // the scene's MeshGrid noted its last move for that refresh
};

}  // namespace engine
