/*
 * World values are worked out by walking up the parent chain at each call; nothing is cached, so a
 * read costs more the deeper the object sits. World setters convert into the parent's space, store
 * local values and call Touch so that change counts move on. Re-parenting updates both ends of the
 * link, then has the scene bring the subtree's state into line.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ != nullptr ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::position() const {
    return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    return parent_ != nullptr ? Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    Touch();
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is parent * local, so the parent's inverse goes on the left to cancel it.
    localRotation_ = parent_ != nullptr ? Inverse(parent_->rotation()) * world : world;
    Touch();
}

void Transform::SetPositionAndRotation(Vector3 world, Quaternion rotation) {
    SetPosition(world);
    SetRotation(rotation);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the link is cut: all three walk parent_, which is about to change.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    Scene& scene = gameObject_->scene();
    if (parent_ != nullptr && parent_->gameObject().IsBeingDestroyed())
        scene.MarkForDestruction(*gameObject_);
    // Moved under an active parent: what waited for activation wakes now.
    if (gameObject_->activeInHierarchy()) scene.AwakeSubtree(*gameObject_);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = parent_ != nullptr ? parent_->lossyScale() : Vector3::one();
        // World scale 6 under parent scale 2 gives local 3. Where the parent's scale is 0 the
        // world value is stored undivided.
        auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                       divide(worldScale.z, parentScale.z)};
    }
    // Also covers the direct write to localScale_, and kept local values whose world pose moved
    // with the new parent.
    Touch();
    scene.RefreshEnabledSubtree(*gameObject_);
}

void Transform::DetachFromParent() {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    // The remaining siblings keep their order; later ones move down one index.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this transform itself, so each counts as its own child.
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

}  // namespace engine
