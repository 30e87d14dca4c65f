/*
 * Works out world poses on demand and caches them by change number, so moving a parent does no
 * work per child until a pose is read. A change to the local pose or the parent takes a new number
 * from changeClock_ in Changed, and a cache is current while its number equals the highest one
 * between the transform and its root. Changed also tells the mesh grid and notes moves that
 * concern a watched transform. SetParent and DetachFromParent keep child lists and watch counts in
 * step with the parent links.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/graphics/MeshGrid.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform::Transform(GameObject& owner) : gameObject_(&owner), localChange_(++changeClock_) {}

Transform::~Transform() {
    // The scene's list holds raw pointers, so a noted transform must leave it before its memory
    // goes.
    if (!moveNoted_) return;
    std::vector<Transform*>& moves = gameObject_->scene().watchedMoves_;
    moves.erase(std::remove(moves.begin(), moves.end(), this), moves.end());
}

void Transform::Changed() {
    localChange_ = ++changeClock_;
    if (MeshGrid* grid = gameObject_->scene().meshGridIfAny()) grid->Moved(*this);
    // watchedBelow_ counts watches on this transform and everything under it, since a parent's
    // move also moves a watched child. moveNoted_ keeps the transform in the list once, however
    // often it moves.
    if (watchedBelow_ == 0 || moveNoted_) return;
    moveNoted_ = true;
    gameObject_->scene().watchedMoves_.push_back(this);
}

void Transform::Watch(bool watch) {
    // A release without a matching watch is ignored; the unsigned counts would wrap below zero.
    if (!watch && watchers_ == 0) return;
    const std::int64_t delta = watch ? 1 : -1;
    watchers_ = static_cast<std::uint32_t>(watchers_ + delta);
    // Two watches on a child give it and each of its parents 2 here, while watchers_ rises only on
    // the child.
    watchedBelow_ = static_cast<std::uint32_t>(watchedBelow_ + delta);
    AddWatchedToParents(delta);
}

void Transform::AddWatchedToParents(std::int64_t delta) {
    for (Transform* t = parent_; t != nullptr; t = t->parent_) {
        t->watchedBelow_ = static_cast<std::uint32_t>(t->watchedBelow_ + delta);
    }
}

// With own number 5 and a parent's 7 the result is 7: the parent moved last, so a pose cached at 5
// is stale.
std::uint64_t Transform::worldChangeCount() const {
    std::uint64_t count = localChange_;
    for (const Transform* t = parent_; t != nullptr; t = t->parent_) count = std::max(count, t->localChange_);
    return count;
}

const Transform::WorldPose& Transform::World() const {
    const std::uint64_t count = worldChangeCount();
    if (world_.count != count) {
        const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        if (parent_ != nullptr) {
            // Refreshes stale parents on the way up. The reference returned is to the cache, which
            // a later recompute overwrites.
            const WorldPose& up = parent_->World();
            world_.matrix = up.matrix * local;
            world_.rotation = up.rotation * localRotation_;
        } else {
            world_.matrix = local;
            world_.rotation = localRotation_;
        }
        world_.count = count;
    }
    return world_;
}

const Matrix4x4& Transform::WorldInverse() const {
    const std::uint64_t count = worldChangeCount();
    // Has its own number because the inverse is computed only when asked for, apart from the world
    // matrix.
    if (inverseCount_ != count) {
        // (parent * local)^-1 = local^-1 * parent^-1, each a cheap TRS inverse.
        const Matrix4x4 local = Matrix4x4::InverseTRS(localPosition_, localRotation_, localScale_);
        inverse_ = parent_ != nullptr ? local * parent_->WorldInverse() : local;
        inverseCount_ = count;
    }
    return inverse_;
}

void Transform::SetLocalPosition(Vector3 p) {
    // An equal value takes no new number, so the caches of this transform and its children stay
    // current.
    if (p == localPosition_) return;
    localPosition_ = p;
    Changed();
}

void Transform::SetLocalRotation(Quaternion r) {
    if (r == localRotation_) return;
    localRotation_ = r;
    Changed();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    Changed();
}

Vector3 Transform::position() const {
    if (parent_ == nullptr) return localPosition_;
    const Matrix4x4& m = World().matrix;
    // The translation sits in elements 12 to 14 of the matrix.
    return {m.m[12], m.m[13], m.m[14]};
}

Quaternion Transform::rotation() const {
    return parent_ != nullptr ? World().rotation : localRotation_;
}

Vector3 Transform::lossyScale() const {
    return parent_ != nullptr ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 world) {
    SetLocalPosition(parent_ != nullptr ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is parent * local, so the local one is the parent's inverse * world.
    SetLocalRotation(parent_ != nullptr ? Inverse(parent_->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(Vector3 world, Quaternion rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose is read while the old parent is still linked; after the detach it would come
    // from the local values alone.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    // Needs the new parent_ in place, as the walk starts there. With 3 watches in this subtree,
    // the detach took 3 from the old parents and this adds 3 to the new ones.
    if (watchedBelow_ > 0) AddWatchedToParents(watchedBelow_);
    // The new number also keeps a pose cached under the old parent from passing as current under
    // the new one.
    Changed();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = parent_ != nullptr ? parent_->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 gives a local 3. On an axis where the
        // parent's scale is 0 the world value is kept as it is, which avoids dividing by zero.
        auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
        SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)});
    }
    // Last, so that whatever wakes or is enabled by the move sees the final pose.
    gameObject_->scene().ParentChanged(*gameObject_);
}

// Keeps the local values, so they become the world pose. The scene is not told of the new parent
// here; SetParent does that once its move is complete.
void Transform::DetachFromParent() {
    if (parent_ == nullptr) return;
    // Before parent_ is cleared, while the old parents can still be walked.
    if (watchedBelow_ > 0) AddWatchedToParents(-static_cast<std::int64_t>(watchedBelow_));
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    Changed();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

}  // namespace engine
