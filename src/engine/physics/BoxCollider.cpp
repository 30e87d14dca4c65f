/*
 * Ties the component's life to one record in the physics world: the first enable registers it,
 * later toggles reuse it, and the setters report changes only once it exists.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

BoxCollider::~BoxCollider() {
    // BoxLifecycle::ReleaseAll resets both fields, so a box destroyed after it skips this.
    if (world_ != nullptr && entry_ >= 0) world_->Release(entry_);
}

void BoxCollider::SetCenter(Vector3 center) {
    center_ = center;
    if (world_ != nullptr && entry_ >= 0) world_->Changed(entry_);
}

void BoxCollider::SetSize(Vector3 size) {
    size_ = size;
    if (world_ != nullptr && entry_ >= 0) world_->Changed(entry_);
}

Rigidbody* BoxCollider::attachedRigidbody() const {
    Rigidbody* body = gameObject().GetComponent<Rigidbody>();
    // Unlinked bodies and unregistered boxes both hold -1, so equality alone would pair them.
    return body != nullptr && body->entry_ >= 0 && body->entry_ == entry_ ? body : nullptr;
}

void BoxCollider::OnEnable() {
    if (world_ == nullptr) world_ = &scene().physics();
    if (entry_ < 0) entry_ = world_->Register(*this);
    world_->Enable(entry_);
}

void BoxCollider::OnDisable() {
    if (world_ != nullptr && entry_ >= 0) world_->Disable(entry_);
}

}  // namespace engine
