/*
 * Owns the parts of the physics world and turns frame time into fixed steps for them. Colliders
 * and bodies refer to their records by entry id, where a negative id means none. Edits made
 * between steps mostly just mark a record dirty; the next step or ray query flushes those marks
 * before it reads the records. Questions about a body are answered from its record, or from Bullet
 * while Bullet is the one moving it.
 */
#include "engine/physics/PhysicsWorld.h"

#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxLifecycle.h"
#include "engine/physics/BoxRecord.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/FreeFlight.h"
#include "engine/physics/PhysicsStep.h"
#include "engine/physics/RayQuery.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WakeRules.h"
#include "engine/physics/WorldSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

using physics_detail::Entry;
using physics_detail::Kind;
using physics_detail::Place;

// The world's parts, each with one job and its own file: the records and grids, Bullet's side, free flight,
// the waking and resting rules, the records' life, the step and the rays. Each refers only to the parts
// declared before it (Bullet's side lands flying bodies as they join).
struct PhysicsWorld::Impl {
    physics_detail::WorldSettings settings;
    physics_detail::RecordTable records;
    physics_detail::FreeFlight flight{records, settings};
    physics_detail::BulletBridge bullet{records, settings, flight};
    physics_detail::WakeRules wakes{records, settings, bullet, flight};
    physics_detail::BoxLifecycle life{records, bullet, flight, wakes};
    physics_detail::PhysicsStep stepper{records, bullet, flight, wakes, life};
    physics_detail::RayQuery rays{records};
    double accumulator = 0.0;

    Impl() { life.Grow(256); }
    // The body of the destructor runs while every part still exists, so the records can be
    // released through all of them before the members go.
    ~Impl() { life.ReleaseAll(); }
};

PhysicsWorld::PhysicsWorld() {
    // Comes before Impl is built, whose Bullet side may already allocate; this is why impl_ is not
    // made in an initializer.
    physics_detail::InstallBulletMemory();
    impl_ = std::make_unique<Impl>();
}

// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(Scene& /*scene*/, float deltaTime) {
    // Written as a negation so that NaN is turned away too; once added, it would stay in the
    // accumulator.
    if (!(deltaTime > 0.0f)) return;
    Impl& w = *impl_;
    w.accumulator += deltaTime;
    int steps = 0;
    // A frame of 0.04 s runs two steps and leaves about 0.0067 s for the next frame.
    while (w.accumulator >= kFixedStep && steps < kMaxStepsPerFrame) {
        w.stepper.StepOnce();
        w.accumulator -= kFixedStep;
        ++steps;
    }
    // Still a whole step left means the cap was hit: a 0.5 s frame runs 8 steps (0.133 s) and
    // drops the other 0.367 s.
    if (w.accumulator >= kFixedStep) w.accumulator = 0.0;
}

void PhysicsWorld::StepOnce() {
    impl_->stepper.StepOnce();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                           RaycastHit& hit) {
    // Lets the ray see boxes enabled or changed since the last step; transforms that merely moved
    // are not polled here.
    impl_->life.FlushDirty();
    return impl_->rays.Raycast(origin, direction, maxDistance, mask, hit);
}

Vector3 PhysicsWorld::gravity() const {
    return impl_->settings.gravity;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    Impl& w = *impl_;
    w.settings.gravity = gravity;
    w.bullet.SetGravity(gravity);
    // Bodies keep the gravity they were given: give them the new one, and let them feel it.
    const std::vector<Entry>& entries = w.records.entries;
    for (int id = 0; id < static_cast<int>(entries.size()); ++id) {
        if (entries[id].body != nullptr) w.life.MarkDirty(id);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Each layer is one bit of a 32-bit mask, so a shift outside 0 to 31 would be undefined.
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    std::uint32_t* masks = impl_->settings.layerMasks;
    const std::uint32_t oldA = masks[a];
    const std::uint32_t oldB = masks[b];
    if (ignore) {
        // Both masks change together, which keeps the relation symmetric: ignoring 2 and 5 clears
        // bit 5 of masks[2] and bit 2 of masks[5].
        masks[a] &= ~(1u << b);
        masks[b] &= ~(1u << a);
    } else {
        masks[a] |= 1u << b;
        masks[b] |= 1u << a;
    }
    // Repeating a setting changes nothing, and must not cost a rejoin of everything in Bullet.
    if (masks[a] == oldA && masks[b] == oldB) return;
    impl_->bullet.RejoinAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->settings.layerMasks[a] & (1u << b)) == 0;
}

PhysicsWorld::Counts PhysicsWorld::counts() const {
    return impl_->stepper.counts();
}

bool PhysicsWorld::IsSimulated(const BoxCollider& collider) const {
    // An entry id means something only in the world that gave it out.
    if (collider.world_ != this || collider.entry_ < 0) return false;
    const Entry& e = impl_->records.entries[collider.entry_];
    // The step number rises at the start of a step, so between steps it names the last one run. A
    // parked kinematic body stamped with it was moved by the game then, though nothing near
    // brought it into Bullet.
    return e.place == Place::Simulated || e.flying ||
           (e.kind == Kind::Kinematic && e.place == Place::Parked && e.movedStep == impl_->records.step);
}

std::uint64_t PhysicsWorld::stepCount() const {
    return impl_->stepper.steps();
}

std::uint64_t PhysicsWorld::heapAllocations() {
    return physics_detail::BulletHeapAllocations();
}

int PhysicsWorld::Register(BoxCollider& collider) {
    std::vector<Transform*>& moves = collider.gameObject().scene().watchedMoves();
    impl_->stepper.Follow(moves);
    const int id = impl_->life.Register(collider);
    // Room for every watched transform and as many parents of them moving in one frame.
    moves.reserve(2 * impl_->records.entries.capacity());
    return id;
}

void PhysicsWorld::Enable(int entry) {
    impl_->life.Enable(entry);
}

void PhysicsWorld::Disable(int entry) {
    impl_->life.Disable(entry);
}

void PhysicsWorld::Release(int entry) {
    impl_->life.Release(entry);
}

void PhysicsWorld::Changed(int entry) {
    impl_->life.MarkDirty(entry);
}

void PhysicsWorld::AttachBody(Rigidbody& body) {
    Impl& w = *impl_;
    BoxCollider* collider = body.gameObject().GetComponent<BoxCollider>();
    if (collider == nullptr) return;
    // The box may not be enabled yet (a later component on the same object): record it now.
    if (collider->world_ == nullptr) collider->world_ = this;
    if (collider->entry_ < 0) collider->entry_ = Register(*collider);
    if (w.records.entries[collider->entry_].body == nullptr) w.life.Link(collider->entry_, body);
}

void PhysicsWorld::DetachBody(Rigidbody& body) {
    if (body.entry_ < 0) return;
    Entry& e = impl_->records.entries[body.entry_];
    // The record may be linked to another body of the same object, which must stay; only the
    // linked one is cleared, and the record marked dirty to be brought up to date.
    if (e.body == &body) {
        e.body = nullptr;
        impl_->life.MarkDirty(body.entry_);
    }
    body.entry_ = -1;
}

Vector3 PhysicsWorld::Velocity(int entry) const {
    const Entry& e = impl_->records.entries[entry];
    if (e.kind != Kind::Dynamic || !e.awake || e.place < Place::Parked) return Vector3::zero();
    // While Bullet moves the body its own velocity is the current one; a flying body's is kept in
    // the record.
    return e.place == Place::Simulated
               ? physics_detail::FromBt(physics_detail::RigidOf(e)->getLinearVelocity())
               : e.velocity;
}

bool PhysicsWorld::Sleeping(int entry) const {
    const Entry& e = impl_->records.entries[entry];
    // A pending change or queued wake already counts as not sleeping, before the next step has
    // applied it.
    return e.kind == Kind::Dynamic && !e.dirty && !e.wakeQueued && !e.awake && e.place >= Place::Parked;
}

}  // namespace engine
