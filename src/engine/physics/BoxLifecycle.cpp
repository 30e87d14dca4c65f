#include "engine/physics/BoxLifecycle.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/BoxRecord.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/FreeFlight.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WakeRules.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

BoxLifecycle::BoxLifecycle(RecordTable& records, BulletBridge& bullet, FreeFlight& flight, WakeRules& wakes)
    : records_(records), bullet_(bullet), flight_(flight), wakes_(wakes) {}

void BoxLifecycle::Grow(std::size_t capacity) {
    records_.Reserve(capacity);
    bullet_.Reserve(capacity);
    flight_.Reserve(capacity);
    wakes_.Reserve(capacity);
    dirty_.reserve(capacity * 2);
}

int BoxLifecycle::Register(BoxCollider& collider) {
    std::vector<Entry>& entries = records_.entries;
    int id;
    if (!records_.freeEntries.empty()) {
        id = records_.freeEntries.back();
        records_.freeEntries.pop_back();
    } else {
        if (entries.size() == entries.capacity()) Grow(entries.capacity() * 2);
        id = static_cast<int>(entries.size());
        entries.emplace_back();
        records_.watch.emplace_back();
    }
    Entry& e = entries[id];
    e = Entry{};
    records_.watch[id] = Watch{};
    e.collider = &collider;
    e.transform = &collider.transform();
    e.place = Place::Off;
    // A body already enabled on the object moves this box.
    Rigidbody* body = collider.gameObject().GetComponent<Rigidbody>();
    if (body != nullptr && body->world_ != nullptr && body->entry_ < 0) Link(id, *body);
    return id;
}

void BoxLifecycle::Link(int id, Rigidbody& body) {
    Entry& e = records_.entries[id];
    e.body = &body;
    body.entry_ = id;
    // A body may join Bullet in any frame, even the first one it is enabled in after lying in a pool: its
    // object is made now, with the body, rather than in a warm frame. A box in the grids keeps its record
    // until its rebuild.
    if (e.place == Place::Off && e.object == nullptr) {
        records_.ReadPose(e);
        e.kind = body.kinematic_ ? Kind::Kinematic : Kind::Dynamic;
        bullet_.EnsureObject(id);
    }
    MarkDirty(id);
}

void BoxLifecycle::MarkDirty(int id) {
    Entry& e = records_.entries[id];
    if (e.dirty) return;
    e.dirty = true;
    dirty_.push_back(id);
}

void BoxLifecycle::Enable(int id) {
    records_.entries[id].enabled = true;
    MarkDirty(id);
}

void BoxLifecycle::Disable(int id) {
    Entry& e = records_.entries[id];
    e.enabled = false;
    if (e.place == Place::Off) return;
    wakes_.WakeLater(e.box);  // what rested on it must fall
    if (e.place == Place::Simulated) bullet_.Leave(id);
    if (e.flying) flight_.Land(id);
    records_.GridOf(e).Remove(id);
    e.place = Place::Off;
    records_.StopWatching(id);
}

void BoxLifecycle::Release(int id) {
    Entry& e = records_.entries[id];
    if (e.place == Place::Unused) return;
    if (e.place != Place::Off) Disable(id);
    bullet_.DeleteObject(e);
    if (e.body != nullptr) e.body->entry_ = -1;
    e = Entry{};
    records_.freeEntries.push_back(id);
}

void BoxLifecycle::ReleaseAll() {
    for (int id = 0; id < static_cast<int>(records_.entries.size()); ++id) {
        Entry& e = records_.entries[id];
        if (e.place == Place::Unused) continue;
        records_.StopWatching(id);
        if (e.place == Place::Simulated) bullet_.RemoveFromBullet(e);
        bullet_.DeleteObject(e);
        e.collider->world_ = nullptr;
        e.collider->entry_ = -1;
        if (e.body != nullptr) {
            e.body->world_ = nullptr;
            e.body->entry_ = -1;
        }
    }
}

void BoxLifecycle::FlushDirty() {
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
        const int id = dirty_[i];
        Entry& e = records_.entries[id];
        if (!e.dirty) continue;
        e.dirty = false;
        Rebuild(id);
    }
    dirty_.clear();
    // Once every box is in the grids: a body put to rest with nothing under it falls after all.
    wakes_.CheckRests();
}

void BoxLifecycle::Rebuild(int id) {
    Entry& e = records_.entries[id];
    if (e.place == Place::Unused || !e.enabled) return;
    const bool wasPlaced = e.place != Place::Off;
    const Kind oldKind = e.kind;
    const bool wasAwake = e.awake;
    const Aabb oldBox = e.box;
    const Vector3 oldHalf = e.halfExtents;
    const Vector3 oldOffset = e.offset;
    Rigidbody* body = e.body;
    const Kind kind = body == nullptr ? Kind::Static : body->kinematic_ ? Kind::Kinematic : Kind::Dynamic;
    if (e.place == Place::Simulated) bullet_.Leave(id);  // an awake body's speed stays in the record
    if (e.flying) flight_.Land(id);

    const std::uint64_t change = e.transform->worldChangeCount();
    records_.ReadPose(e);
    const bool moved = !wasPlaced || change != records_.watch[id].seenChange || !(e.offset == oldOffset);
    records_.StartWatching(id, change);
    if (moved) e.poseStale = true;
    const bool reshaped = !(e.halfExtents == oldHalf);
    if (reshaped) bullet_.Reshape(e);
    bullet_.DropObjectOfOtherKind(e, kind);
    e.kind = kind;
    // Any box may join Bullet in a warm frame, the first time something lands near it: its object is made
    // while it is placed.
    bullet_.EnsureObject(id);
    records_.PlaceInGrid(id);
    e.neededStep = records_.step;
    e.movedStep = records_.step;
    e.previousBox = e.box;
    if (kind == Kind::Dynamic) {
        // A body the game moved, or one that was resting, has no speed of its own.
        if (!(wasAwake && oldKind == Kind::Dynamic && !moved)) e.velocity = e.spin = Vector3::zero();
        if (body->velocityPending_) e.velocity = body->velocity_;
        if (body->sleepPending_) {
            e.awake = false;
            e.velocity = e.spin = Vector3::zero();
            wakes_.CheckRestLater(id);
        } else {
            e.awake = true;
            flight_.Fly(id);         // into Bullet in the step's gathering if anything is near
            wakes_.RequestWake(id);  // and what rests on it
        }
    } else {
        e.awake = false;
        if (kind == Kind::Kinematic) records_.QueueMovedKinematic(id);
    }
    if (body != nullptr) {
        body->velocityPending_ = false;
        body->sleepPending_ = false;
    }
    // A kinematic body the game lets go (a thrown piece landing) was there already: what it touches met it
    // while it moved, and what it lands on keeps holding it up.
    const bool letGo = oldKind == Kind::Kinematic && kind == Kind::Dynamic && !reshaped;
    if (wasPlaced && !letGo && (moved || reshaped || kind != oldKind)) wakes_.WakeLater(oldBox);
}

}  // namespace engine::physics_detail
