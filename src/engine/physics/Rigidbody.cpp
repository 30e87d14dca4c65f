/*
 * Holds what the game asks of a body and tells the world when it changes. Setters store the value
 * first and then call Changed, which reports the box's record; with no world or record the value
 * just stays in the fields. A pending velocity and a pending sleep cancel each other, so the later
 * call wins.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (world_ != nullptr && entry_ >= 0) world_->DetachBody(*this);
}

void Rigidbody::Changed() {
    if (world_ != nullptr && entry_ >= 0) world_->Changed(entry_);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    if (useGravity_ == useGravity) return;
    useGravity_ = useGravity;
    Changed();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    Changed();
}

void Rigidbody::SetMass(float mass) {
    // Written as a negation so that NaN is replaced too.
    if (!(mass > 0.0f)) mass = 1e-7f;  // a dynamic body needs some mass
    if (mass_ == mass) return;
    mass_ = mass;
    Changed();
}

Vector3 Rigidbody::velocity() const {
    // A velocity just set reads back at once, before the world has applied it.
    if (velocityPending_ || world_ == nullptr || entry_ < 0) return velocity_;
    return world_->Velocity(entry_);
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    velocity_ = velocity;
    velocityPending_ = true;
    sleepPending_ = false;
    Changed();
}

bool Rigidbody::IsSleeping() const {
    return world_ != nullptr && entry_ >= 0 && world_->Sleeping(entry_);
}

void Rigidbody::WakeUp() {
    sleepPending_ = false;
    Changed();  // the world wakes a dynamic body it rebuilds
}

void Rigidbody::Sleep() {
    sleepPending_ = true;
    velocityPending_ = false;
    Changed();
}

void Rigidbody::OnEnable() {
    world_ = &scene().physics();
    world_->AttachBody(*this);
}

void Rigidbody::OnDisable() {
    if (world_ != nullptr) world_->DetachBody(*this);
    // Cleared after detaching, so the destructor does not detach a second time.
    world_ = nullptr;
}

}  // namespace engine
