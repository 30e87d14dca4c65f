#include "engine/physics/PhysicsWorld.h"

#include <LinearMath/btTransformUtil.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpatialGrid.h"

namespace engine {
namespace {

// Steps an object stays in the work after the last moving body was near it (or it last moved itself),
// so that a body hovering at the edge of another's reach does not make it leave and join every step.
constexpr std::uint32_t kIdleSteps = 30;
// Around a moving body, what it could reach within a step besides its own speed.
constexpr float kReach = 0.25f;
// Boxes this close count as touching.
constexpr float kTouch = 0.02f;
// A body coming at a resting one wakes it before they meet when the hit could change the resting body's
// speed by more than this (momentum over its mass). Slower contacts treat it as fixed: a piece settling
// beside or on top of resting ones leaves them at rest.
constexpr float kWakeSpeed = 0.5f;
// A body slower than these for kRestSeconds comes to rest, on its own: Bullet would wait until every body it
// touches is as slow, and pieces landing one after another on a covered floor would keep all of it awake.
constexpr float kRestLinearSpeed = 0.2f;
constexpr float kRestAngularSpeed = 0.5f;
constexpr float kRestSeconds = 0.5f;
// Half extent up to which a box goes to the fine grid (pieces) rather than the coarse one (cells).
constexpr float kSmallHalfExtent = 0.5f;
constexpr float kFineCell = 1.0f;
constexpr float kCoarseCell = 4.0f;
constexpr float kFriction = 0.6f;
constexpr float kRestitution = 0.3f;
constexpr float kAngularDamping = 0.05f;
constexpr float kMaxRayLength = 1e6f;

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(Vector3 v) {
    return std::max({v.x, v.y, v.z});
}
float MinOf(Vector3 v) {
    return std::min({v.x, v.y, v.z});
}

Aabb BoundsOf(Vector3 center, Quaternion rotation, Vector3 half) {
    const Vector3 x = Abs(rotation * Vector3{half.x, 0.0f, 0.0f});
    const Vector3 y = Abs(rotation * Vector3{0.0f, half.y, 0.0f});
    const Vector3 z = Abs(rotation * Vector3{0.0f, 0.0f, half.z});
    const Vector3 extent = x + y + z;
    return {center - extent, center + extent};
}

// Entry distance of a ray into a box, or a negative number when it misses or starts inside.
float RayIntoBox(Vector3 origin, Vector3 direction, float maxDistance, Vector3 center, Quaternion rotation,
                 Vector3 half, Vector3& normal) {
    const Quaternion toBox = Inverse(rotation);
    const Vector3 o = toBox * (origin - center);
    const Vector3 d = toBox * direction;
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    const float hs[3] = {half.x, half.y, half.z};
    float nearest = -std::numeric_limits<float>::infinity();
    float farthest = std::numeric_limits<float>::infinity();
    int axis = -1;
    float side = 0.0f;
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(ds[a]) < 1e-12f) {
            if (os[a] < -hs[a] || os[a] > hs[a]) return -1.0f;
            continue;
        }
        float t1 = (-hs[a] - os[a]) / ds[a];
        float t2 = (hs[a] - os[a]) / ds[a];
        float entrySide = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            entrySide = 1.0f;
        }
        if (t1 > nearest) {
            nearest = t1;
            axis = a;
            side = entrySide;
        }
        farthest = std::min(farthest, t2);
    }
    if (axis < 0 || nearest > farthest || nearest < 0.0f || nearest > maxDistance) return -1.0f;
    Vector3 local{};
    (axis == 0 ? local.x : axis == 1 ? local.y : local.z) = side;
    normal = rotation * local;
    return nearest;
}

enum class Kind : std::uint8_t { Static, Dynamic, Kinematic };
// Off: disabled. Parked: in the grids (rays see it) but not in Bullet (a flying body is parked too).
// Simulated: in both.
enum class Place : std::uint8_t { Unused, Off, Parked, Simulated };

// What the step reads for every box, packed apart from the rest.
struct Watch {
    const Transform* transform = nullptr;  // set while the box is in the grids
    std::uint64_t seenChange = 0;          // the transform's change count our pose matches
};

struct Entry {
    Transform* transform = nullptr;
    Place place = Place::Unused;
    Kind kind = Kind::Static;
    bool enabled = false;
    bool dirty = false;   // queued for a rebuild
    bool awake = false;   // dynamic: moving (in Bullet or flying); otherwise resting (a fixed box to Bullet)
    bool flying = false;  // awake, out of Bullet, moved by the world itself: nothing is near it
    bool wakeQueued = false;  // in the list of bodies to wake
    bool poseStale = false;   // Bullet's object is not where the box is (it moved while out of Bullet)
    bool fine = true;         // which grid it is in
    int slot = -1;            // index in the simulated list
    int flySlot = -1;         // index in the flying list
    int layer = 0;
    std::uint32_t neededStep = 0;   // last step something moving was near it, or it moved itself
    std::uint32_t movedStep = 0;    // kinematic: last step its transform moved
    std::uint32_t crowdedStep = 0;  // awake: last step it came within reach of something it could meet
    float slowTime = 0.0f;          // flying: how long it has been slow enough to rest
    Vector3 velocity{};             // awake and out of Bullet: of the box centre
    Vector3 spin{};                 // likewise, the angular velocity
    BoxCollider* collider = nullptr;
    Rigidbody* body = nullptr;
    // Made when the box first joins Bullet: boxes far from anything moving never need them.
    btCollisionObject* object = nullptr;  // a btRigidBody unless the box is static
    btBoxShape* shape = nullptr;
    Vector3 halfExtents{};  // world size / 2
    Vector3 offset{};       // the box centre from the object's origin, in the object's rotated frame
    Vector3 center{};       // world
    Quaternion rotation{};
    Aabb box{};
    Aabb previousBox{};  // kinematic: where it was before this step's move
};

btRigidBody* RigidOf(const Entry& e) {
    return e.kind == Kind::Static ? nullptr : static_cast<btRigidBody*>(e.object);
}

// Pairs of boxes that cannot move each other never reach the narrow phase: fixed and kinematic boxes
// (cells, resting pieces, carried pieces) ignore one another. Layer filtering stays two-sided.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
        if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
    }
};

// Bullet's solver grows its pools to the largest batch of islands it has solved. They start large enough
// for a busy floor, so that a warm game does not allocate when a landing happens to wake one piece more
// than any landing before it.
struct Solver final : btSequentialImpulseConstraintSolver {
    static constexpr int kBodies = 256;
    static constexpr int kContacts = 1024;
    Solver() {
        m_tmpSolverBodyPool.reserve(kBodies);
        m_tmpSolverContactConstraintPool.reserve(kContacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
        m_orderTmpConstraintPool.reserve(kContacts);
        m_orderFrictionConstraintPool.reserve(2 * kContacts);
    }
};

}  // namespace

// How a step runs:
// - Every box is in one of two grids (fine for pieces, coarse for cells), simulated or not, so rays and
//   "what is near" see all of them. Bullet sees only the simulated ones, and has objects only for boxes that
//   have been simulated.
// - Moving bodies (awake dynamic ones, kinematic ones the game moved) bring everything within their reach
//   into Bullet; what nothing needed for kIdleSteps leaves it again.
// - An awake body with nothing within reach that it could meet flies: the world moves it as Bullet would a
//   free body (gravity, damping, spin) without Bullet, so that pieces falling through empty space cost a
//   grid query each. Two flying bodies count as able to meet only when their relative motion can close
//   the gap between them within the step. A body in Bullet starts flying after kIdleSteps alone; a flying
//   one joins Bullet as soon as something comes within its reach.
// - A resting body is a fixed box to Bullet, so a covered floor is not one huge island that any landing
//   wakes as a whole. It wakes when a body is about to hit it hard enough or lies deep inside it, when what
//   holds it up goes away or moves (and then so does whatever rests on it), when a kinematic body touches
//   it, or when the game changes it. An awake body that stays slow for kRestSeconds rests again.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;

    std::vector<Entry> entries;
    std::vector<Watch> watch;  // by entry id
    std::vector<int> freeEntries;
    std::vector<int> simulated;
    std::vector<int> flying;
    std::vector<int> restChecks;  // bodies the game put to rest: do they lie on something?
    std::vector<int> dirty;
    std::vector<Aabb> wakeBoxes;
    std::vector<int> waking;
    std::vector<int> found;  // a query's result
    std::vector<int> scratch;
    SpatialGrid fineGrid{kFineCell};
    SpatialGrid coarseGrid{kCoarseCell};
    std::uint32_t layerMasks[32];
    Vector3 gravity{0.0f, -9.81f, 0.0f};
    float spinDamping = std::pow(1.0f - kAngularDamping, kFixedStep);  // per step, as Bullet damps
    double accumulator = 0.0;
    std::uint32_t step = 0;  // wraps after two years of steps; only differences are used
    std::uint64_t steps = 0;
    Counts counts;

    Impl() {
        world.setGravity(Bt(gravity));
        // Bullet would recompute the bounds of every box, fixed ones included, on every step.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        for (std::uint32_t& mask : layerMasks) mask = 0xFFFFFFFFu;
        Grow(256);
        wakeBoxes.reserve(256);
    }

    ~Impl() {
        for (Entry& e : entries) {
            if (e.place == Place::Unused) continue;
            if (e.place == Place::Simulated) RemoveFromBullet(e);
            delete e.object;
            delete e.shape;
            e.collider->world_ = nullptr;
            e.collider->entry_ = -1;
            if (e.body != nullptr) {
                e.body->world_ = nullptr;
                e.body->entry_ = -1;
            }
        }
    }

    // Room for `capacity` boxes in every list, so that the steps never allocate.
    void Grow(std::size_t capacity) {
        entries.reserve(capacity);
        watch.reserve(capacity);
        freeEntries.reserve(capacity);
        simulated.reserve(capacity);
        flying.reserve(capacity);
        restChecks.reserve(capacity);
        dirty.reserve(capacity * 2);
        waking.reserve(capacity);
        found.reserve(capacity);
        scratch.reserve(capacity);
        fineGrid.Reserve(static_cast<int>(capacity));
        coarseGrid.Reserve(static_cast<int>(capacity));
    }

    SpatialGrid& GridOf(const Entry& e) { return e.fine ? fineGrid : coarseGrid; }

    void Query(const Aabb& box, std::vector<int>& out) {
        out.clear();
        fineGrid.Query(box, [&](int id) { out.push_back(id); });
        coarseGrid.Query(box, [&](int id) { out.push_back(id); });
    }

    // --- Records and their life ---

    int Register(BoxCollider& collider) {
        int id;
        if (!freeEntries.empty()) {
            id = freeEntries.back();
            freeEntries.pop_back();
        } else {
            if (entries.size() == entries.capacity()) Grow(entries.capacity() * 2);
            id = static_cast<int>(entries.size());
            entries.emplace_back();
            watch.emplace_back();
        }
        Entry& e = entries[id];
        e = Entry{};
        watch[id] = Watch{};
        e.collider = &collider;
        e.transform = &collider.transform();
        e.place = Place::Off;
        // A body already enabled on the object moves this box.
        Rigidbody* body = collider.gameObject().GetComponent<Rigidbody>();
        if (body != nullptr && body->world_ != nullptr && body->entry_ < 0) Link(id, *body);
        return id;
    }

    void Link(int id, Rigidbody& body) {
        entries[id].body = &body;
        body.entry_ = id;
        MarkDirty(id);
    }

    void MarkDirty(int id) {
        Entry& e = entries[id];
        if (e.dirty) return;
        e.dirty = true;
        dirty.push_back(id);
    }

    void Enable(int id) {
        entries[id].enabled = true;
        MarkDirty(id);
    }

    // At once, so that rays later in the frame miss it.
    void Disable(int id) {
        Entry& e = entries[id];
        e.enabled = false;
        if (e.place == Place::Off) return;
        wakeBoxes.push_back(e.box);  // what rested on it must fall
        if (e.place == Place::Simulated) Leave(id);
        if (e.flying) Land(id);
        GridOf(e).Remove(id);
        e.place = Place::Off;
        watch[id].transform = nullptr;
    }

    void Release(int id) {
        Entry& e = entries[id];
        if (e.place == Place::Unused) return;
        if (e.place != Place::Off) Disable(id);
        delete e.object;
        delete e.shape;
        if (e.body != nullptr) e.body->entry_ = -1;
        e = Entry{};
        freeEntries.push_back(id);
    }

    void FlushDirty() {
        for (std::size_t i = 0; i < dirty.size(); ++i) {
            const int id = dirty[i];
            Entry& e = entries[id];
            if (!e.dirty) continue;
            e.dirty = false;
            Rebuild(id);
        }
        dirty.clear();
        // Once every box is in the grids: a body put to rest with nothing under it falls after all.
        for (int id : restChecks) {
            const Entry& e = entries[id];
            if (e.kind == Kind::Dynamic && !e.awake && e.place == Place::Parked && !Supported(id))
                RequestWake(id);
        }
        restChecks.clear();
    }

    // Something it does not pass through lies right under it: a box whose top is at its bottom (or a
    // little into it), across more than a sliver of its underside, and not moving.
    bool Supported(int id) {
        const Entry& e = entries[id];
        const Aabb under{{e.box.min.x + kTouch, e.box.min.y - kTouch, e.box.min.z + kTouch},
                         {e.box.max.x - kTouch, e.box.min.y + kTouch, e.box.max.z - kTouch}};
        const float halfHeight = 0.5f * (e.box.max.y - e.box.min.y);
        const int layer = std::clamp(e.transform->gameObject().layer(), 0, 31);
        Query(under, found);
        for (int other : found) {
            const Entry& o = entries[other];
            if (other == id || (o.kind == Kind::Dynamic && o.awake)) continue;
            if (o.box.max.y > e.box.min.y + halfHeight) continue;  // beside it or around it, not under it
            const int otherLayer = std::clamp(o.transform->gameObject().layer(), 0, 31);
            if ((layerMasks[layer] & (1u << otherLayer)) == 0) continue;
            return true;
        }
        return false;
    }

    void ReadPose(Entry& e) {
        const Transform& t = *e.transform;
        const BoxCollider& c = *e.collider;
        const Vector3 scale = t.lossyScale();
        const Vector3 half = Abs(Scale(c.size(), scale)) * 0.5f;
        e.halfExtents = {std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f)};
        e.offset = Scale(c.center(), scale);
        e.rotation = Normalize(t.rotation());
        e.center = t.position() + e.rotation * e.offset;
        e.box = BoundsOf(e.center, e.rotation, e.halfExtents);
    }

    void PlaceInGrid(int id) {
        Entry& e = entries[id];
        const bool fine = MaxOf(e.halfExtents) <= kSmallHalfExtent;
        if (e.place != Place::Off && fine != e.fine) GridOf(e).Remove(id);
        e.fine = fine;
        GridOf(e).Move(id, e.box);
        if (e.place == Place::Off) e.place = Place::Parked;
    }

    btTransform PoseOf(const Entry& e) const { return btTransform(Bt(e.rotation), Bt(e.center)); }

    // Makes the record match the component: kind, size, settings, and the pose if the game moved it; Bullet's
    // object follows when the box next joins. A dynamic body wakes (whatever the game changed may set it
    // moving) unless the game put it to rest.
    void Rebuild(int id) {
        Entry& e = entries[id];
        if (e.place == Place::Unused || !e.enabled) return;
        const bool wasPlaced = e.place != Place::Off;
        const Kind oldKind = e.kind;
        const bool wasAwake = e.awake;
        const Aabb oldBox = e.box;
        const Vector3 oldHalf = e.halfExtents;
        const Vector3 oldOffset = e.offset;
        Rigidbody* body = e.body;
        const Kind kind = body == nullptr ? Kind::Static : body->kinematic_ ? Kind::Kinematic : Kind::Dynamic;
        if (e.place == Place::Simulated) Leave(id);  // an awake body's speed stays in the record
        if (e.flying) Land(id);

        const std::uint64_t change = e.transform->worldChangeCount();
        ReadPose(e);
        const bool moved = !wasPlaced || change != watch[id].seenChange || !(e.offset == oldOffset);
        watch[id] = {e.transform, change};
        if (moved) e.poseStale = true;
        const bool reshaped = !(e.halfExtents == oldHalf);
        if (reshaped && e.shape != nullptr) {
            delete e.shape;
            e.shape = nullptr;
            if (e.object != nullptr) {
                e.shape = NewShape(e);
                e.object->setCollisionShape(e.shape);
            }
        }
        const bool rigid = kind != Kind::Static;
        if (e.object != nullptr && rigid != (btRigidBody::upcast(e.object) != nullptr)) {
            delete e.object;
            e.object = nullptr;
        }
        e.kind = kind;
        PlaceInGrid(id);
        e.neededStep = step;
        e.movedStep = step;
        e.previousBox = e.box;
        if (kind == Kind::Dynamic) {
            // A body the game moved, or one that was resting, has no speed of its own.
            if (!(wasAwake && oldKind == Kind::Dynamic && !moved)) e.velocity = e.spin = Vector3::zero();
            if (body->velocityPending_) e.velocity = body->velocity_;
            if (body->sleepPending_) {
                e.awake = false;
                e.velocity = e.spin = Vector3::zero();
                restChecks.push_back(id);
            } else {
                e.awake = true;
                Fly(id);          // into Bullet in the step's gathering if anything is near
                RequestWake(id);  // and what rests on it
            }
        } else {
            e.awake = false;
            if (kind == Kind::Kinematic) Join(id);
        }
        if (body != nullptr) {
            body->velocityPending_ = false;
            body->sleepPending_ = false;
        }
        if (wasPlaced && (moved || reshaped || kind != oldKind)) wakeBoxes.push_back(oldBox);
    }

    btBoxShape* NewShape(const Entry& e) const {
        auto* shape = new btBoxShape(Bt(e.halfExtents));
        shape->setMargin(std::min(0.04f, 0.25f * MinOf(e.halfExtents)));
        return shape;
    }

    // Bullet's object for a box about to join, made the first time.
    void EnsureObject(int id) {
        Entry& e = entries[id];
        if (e.shape == nullptr) {
            e.shape = NewShape(e);
            if (e.object != nullptr) e.object->setCollisionShape(e.shape);
        }
        if (e.object != nullptr) return;
        if (e.kind != Kind::Static) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, e.shape);
            info.m_friction = kFriction;
            info.m_restitution = kRestitution;
            info.m_angularDamping = kAngularDamping;
            info.m_linearSleepingThreshold = kRestLinearSpeed;
            info.m_angularSleepingThreshold = kRestAngularSpeed;
            e.object = new btRigidBody(info);
        } else {
            e.object = new btCollisionObject();
            e.object->setCollisionShape(e.shape);
            e.object->setFriction(kFriction);
            e.object->setRestitution(kRestitution);
        }
        e.object->setUserIndex(id);
        e.poseStale = true;
    }

    // --- In and out of Bullet ---

    // Gives Bullet's body the settings of its kind: a resting dynamic body is a fixed box.
    void Configure(Entry& e) {
        btRigidBody* rb = RigidOf(e);
        const btVector3 zero(0, 0, 0);
        const int fixedFlags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        if (e.kind == Kind::Dynamic && e.awake) {
            const Rigidbody& body = *e.body;
            btVector3 inertia;
            e.shape->calculateLocalInertia(body.mass_, inertia);
            rb->setCollisionFlags(rb->getCollisionFlags() & ~fixedFlags);
            rb->setMassProps(body.mass_, inertia);
            const int flags = rb->getFlags();
            rb->setFlags(body.useGravity_ ? flags & ~BT_DISABLE_WORLD_GRAVITY
                                          : flags | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(body.useGravity_ ? Bt(gravity) : zero);
            rb->forceActivationState(ACTIVE_TAG);
            rb->setDeactivationTime(0.0f);
        } else {
            rb->setMassProps(0.0f, zero);  // sets CF_STATIC_OBJECT
            rb->setLinearVelocity(zero);
            rb->setAngularVelocity(zero);
            if (e.kind == Kind::Kinematic) {
                rb->setCollisionFlags((rb->getCollisionFlags() & ~fixedFlags) |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                rb->setCollisionFlags((rb->getCollisionFlags() & ~fixedFlags) |
                                      btCollisionObject::CF_STATIC_OBJECT);
                rb->forceActivationState(ISLAND_SLEEPING);
            }
        }
        rb->updateInertiaTensor();
    }

    void AddToBullet(Entry& e) {
        e.layer = e.transform->gameObject().layer();
        const int layer = std::clamp(e.layer, 0, 31);
        const int group = static_cast<int>(1u << layer);
        const int mask = static_cast<int>(layerMasks[layer]);
        if (btRigidBody* rb = RigidOf(e)) {
            world.addRigidBody(rb, group, mask);
        } else {
            world.addCollisionObject(e.object, group, mask);
            e.object->forceActivationState(ISLAND_SLEEPING);  // never moves: Bullet skips its bounds
        }
    }

    void RemoveFromBullet(Entry& e) {
        if (btRigidBody* rb = RigidOf(e)) {
            world.removeRigidBody(rb);
        } else {
            world.removeCollisionObject(e.object);
        }
    }

    // Into Bullet, as what it is now (awake, resting, kinematic or static). An awake body takes its speed
    // from the record.
    void Join(int id) {
        Entry& e = entries[id];
        e.neededStep = step;
        if (e.place == Place::Simulated) return;
        if (e.flying) Land(id);
        EnsureObject(id);
        if (e.poseStale) {
            const btTransform pose = PoseOf(e);
            e.object->setWorldTransform(pose);
            e.object->setInterpolationWorldTransform(pose);
            e.poseStale = false;
        }
        if (e.kind != Kind::Static) Configure(e);
        if (e.kind == Kind::Dynamic && e.awake) {
            RigidOf(e)->setLinearVelocity(Bt(e.velocity));
            RigidOf(e)->setAngularVelocity(Bt(e.spin));
            e.crowdedStep = step;
        }
        AddToBullet(e);
        e.place = Place::Simulated;
        e.slot = static_cast<int>(simulated.size());
        simulated.push_back(id);
    }

    // Out of Bullet; the grids keep it for rays and for coming back, the record an awake body's speed.
    void Leave(int id) {
        Entry& e = entries[id];
        if (e.kind == Kind::Dynamic && e.awake) {
            e.velocity = FromBt(RigidOf(e)->getLinearVelocity());
            e.spin = FromBt(RigidOf(e)->getAngularVelocity());
        }
        RemoveFromBullet(e);
        const int last = simulated.back();
        simulated[e.slot] = last;
        entries[last].slot = e.slot;
        simulated.pop_back();
        e.slot = -1;
        e.place = Place::Parked;
    }

    // An awake body out of Bullet: the world moves it until something comes near.
    void Fly(int id) {
        Entry& e = entries[id];
        if (e.flying) return;
        e.flying = true;
        e.slowTime = 0.0f;
        e.flySlot = static_cast<int>(flying.size());
        flying.push_back(id);
    }

    void Land(int id) {
        Entry& e = entries[id];
        const int last = flying.back();
        flying[e.flySlot] = last;
        entries[last].flySlot = e.flySlot;
        flying.pop_back();
        e.flySlot = -1;
        e.flying = false;
    }

    // --- Waking and resting ---

    void RequestWake(int id) {
        Entry& e = entries[id];
        if (e.kind != Kind::Dynamic || e.wakeQueued) return;
        e.wakeQueued = true;
        waking.push_back(id);
    }

    // Wakes the requested bodies, and then whatever rests on them, and so on up a stack. Side neighbours
    // stay at rest: a push wakes them if it comes. A body that was a fixed box in Bullet stays there; the
    // others fly until the step's gathering (or, once it is done, `settle`) finds something near them.
    void ApplyWakes(bool settle = false) {
        for (std::size_t i = 0; i < waking.size(); ++i) {
            const int id = waking[i];
            Entry& e = entries[id];
            e.wakeQueued = false;
            if (e.kind != Kind::Dynamic || e.place < Place::Parked) continue;
            if (!e.awake) {
                const bool inBullet = e.place == Place::Simulated;
                if (inBullet) Leave(id);
                e.awake = true;
                e.velocity = e.spin = Vector3::zero();
                if (inBullet || (settle && PathCrowded(id))) {
                    Join(id);
                } else {
                    Fly(id);
                }
            } else if (e.place == Place::Simulated) {
                e.object->activate(true);
            }
            e.neededStep = step;
            const Aabb above{{e.box.min.x - kTouch, e.box.max.y - kTouch, e.box.min.z - kTouch},
                             {e.box.max.x + kTouch, e.box.max.y + kTouch, e.box.max.z + kTouch}};
            Query(above, found);
            for (int other : found) {
                const Entry& o = entries[other];
                if (o.kind != Kind::Dynamic || o.awake) continue;
                // Its bottom lies on our top, not beside us.
                if (o.box.min.y < e.box.max.y - 0.5f * (o.box.max.y - o.box.min.y)) continue;
                RequestWake(other);
            }
        }
        waking.clear();
    }

    void WakeAround(const Aabb& box) {
        Query(box.Expanded(kTouch), found);
        for (int id : found) RequestWake(id);
    }

    // A body lying deep inside a resting one (the game put it there): the two must push apart. Bullet
    // separates deep overlaps by moving the bodies, so the resting one must take part.
    void WakeOverlapped() {
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int a = m->getBody0()->getUserIndex();
            const int b = m->getBody1()->getUserIndex();
            const int resting = IsResting(a) ? a : IsResting(b) ? b : -1;
            if (resting < 0) continue;
            for (int c = 0; c < m->getNumContacts(); ++c) {
                if (m->getContactPoint(c).getDistance() < -kTouch) {
                    RequestWake(resting);
                    break;
                }
            }
        }
        ApplyWakes();
    }

    bool IsResting(int id) const {
        return id >= 0 && entries[id].kind == Kind::Dynamic && !entries[id].awake;
    }

    // Bodies slow for long enough come to rest.
    void RestSleepers() {
        scratch.clear();
        for (int id : simulated) {
            const Entry& e = entries[id];
            if (e.kind != Kind::Dynamic || !e.awake) continue;
            if (e.object->getActivationState() == ISLAND_SLEEPING ||
                e.object->getDeactivationTime() > kRestSeconds) {
                scratch.push_back(id);
            }
        }
        for (int id : scratch) {
            Leave(id);
            entries[id].awake = false;
            Join(id);
        }
    }

    // --- The step ---

    void Poll() {
        int colliders = 0;
        for (int id = 0; id < static_cast<int>(watch.size()); ++id) {
            const Watch& w = watch[id];
            if (w.transform == nullptr) continue;
            ++colliders;
            const std::uint64_t change = w.transform->worldChangeCount();
            if (change != w.seenChange) Moved(id, change);
        }
        counts.colliders = colliders;
        // A new layer takes effect in Bullet's filter; rays read the layer as they go.
        scratch.clear();
        for (int id : simulated) {
            if (entries[id].transform->gameObject().layer() != entries[id].layer) scratch.push_back(id);
        }
        for (int id : scratch) {
            Leave(id);
            Join(id);
        }
    }

    // The game moved the object since the last step.
    void Moved(int id, std::uint64_t change) {
        Entry& e = entries[id];
        const Aabb oldBox = e.box;
        const Vector3 oldHalf = e.halfExtents;
        ReadPose(e);
        if (!(e.halfExtents == oldHalf)) {  // rescaled: build it afresh
            Rebuild(id);
            return;
        }
        watch[id].seenChange = change;
        if (e.place == Place::Simulated) {
            const btTransform pose = PoseOf(e);
            e.object->setWorldTransform(pose);
            // Bullet would take a kinematic move as a speed; the game's moves are teleports.
            e.object->setInterpolationWorldTransform(pose);
            world.updateSingleAabb(e.object);
        } else {
            e.poseStale = true;
        }
        GridOf(e).Move(id, e.box);
        switch (e.kind) {
            case Kind::Static:
                wakeBoxes.push_back(oldBox);
                wakeBoxes.push_back(e.box);
                break;
            case Kind::Kinematic:
                e.previousBox = e.movedStep == step ? Aabb::Union(e.previousBox, oldBox) : oldBox;
                e.movedStep = step;
                Join(id);
                break;
            case Kind::Dynamic:
                wakeBoxes.push_back(oldBox);
                RequestWake(id);
                break;
        }
    }

    bool IsAwake(const Entry& e) const { return e.kind == Kind::Dynamic && e.awake; }

    // Two awake bodies cannot touch within the step: on some axis the gap between their boxes is wider than
    // their relative motion can close.
    bool Apart(const Entry& a, const Entry& b) const {
        const Vector3 closing = Abs(a.velocity - b.velocity) * kFixedStep;
        const float turning =
            (a.spin.Magnitude() * MaxOf(a.halfExtents) + b.spin.Magnitude() * MaxOf(b.halfExtents)) *
            kFixedStep;
        const Vector3 gap{std::max(b.box.min.x - a.box.max.x, a.box.min.x - b.box.max.x),
                          std::max(b.box.min.y - a.box.max.y, a.box.min.y - b.box.max.y),
                          std::max(b.box.min.z - a.box.max.z, a.box.min.z - b.box.max.z)};
        const float margin = 2.0f * kTouch + turning;
        return gap.x > closing.x + margin || gap.y > closing.y + margin || gap.z > closing.z + margin;
    }

    // The speeds of the awake bodies in Bullet, into their records, for Apart.
    void ReadSpeeds() {
        for (int id : simulated) {
            Entry& e = entries[id];
            if (!IsAwake(e)) continue;
            e.velocity = FromBt(RigidOf(e)->getLinearVelocity());
            e.spin = FromBt(RigidOf(e)->getAngularVelocity());
        }
    }

    // Something an awake body out of Bullet could meet lies within reach of its path through the step.
    bool PathCrowded(int id) {
        const Entry& e = entries[id];
        const Vector3 ahead = e.velocity * kFixedStep;
        const float turning = e.spin.Magnitude() * MaxOf(e.halfExtents) * kFixedStep;
        const Aabb path =
            Aabb::Union(e.box, {e.box.min + ahead, e.box.max + ahead}).Expanded(kReach + turning);
        Query(path, found);
        for (int other : found) {
            if (other == id) continue;
            const Entry& o = entries[other];
            if (!IsAwake(o) || !Apart(e, o)) return true;
        }
        return false;
    }

    // A flying body joins Bullet when something it could meet comes near.
    void LandFlyers() {
        for (std::size_t k = 0; k < flying.size();) {
            if (PathCrowded(flying[k])) {
                Join(flying[k]);  // takes it out of the flying list
            } else {
                ++k;
            }
        }
    }

    // Everything a moving body may reach within the step joins it (as what it is: a resting body joins as
    // a fixed box), save awake bodies it cannot meet. A body about to hit a resting one fast enough wakes
    // it first, so that the hit moves it; a kinematic body wakes what it touches, so that it can push it.
    void GatherWork() {
        ReadSpeeds();
        LandFlyers();
        int moving = static_cast<int>(flying.size());
        // Bodies joining here are visited too: a flying one brought in must bring in what is near it.
        for (std::size_t k = 0; k < simulated.size(); ++k) {
            const int id = simulated[k];
            Entry& e = entries[id];
            Aabb reach;
            Aabb touch;  // a resting body overlapping it wakes
            bool pushes = false;
            const bool awake = IsAwake(e);
            float momentum = std::numeric_limits<float>::infinity();  // a kinematic body pushes anything
            if (awake) {
                const float turning = e.spin.Magnitude() * MaxOf(e.halfExtents);
                const float speed = e.velocity.Magnitude() + turning;
                reach = e.box.Expanded(kReach + speed * kFixedStep);
                momentum = speed * e.body->mass_;
                if (speed > 0.0f) {
                    const Vector3 ahead = e.velocity * kFixedStep;
                    touch = Aabb::Union(e.box, {e.box.min + ahead, e.box.max + ahead})
                                .Expanded(kTouch + turning * kFixedStep);
                    pushes = true;
                }
            } else if (e.kind == Kind::Kinematic && e.movedStep == step) {
                touch = Aabb::Union(e.previousBox, e.box).Expanded(kTouch);
                reach = touch.Expanded(kReach);
                pushes = true;
            } else {
                continue;
            }
            ++moving;
            e.neededStep = step;
            Query(reach, found);
            for (int other : found) {
                if (other == id) continue;
                const Entry& o = entries[other];
                if (awake && IsAwake(o) && Apart(e, o)) continue;
                if (awake) e.crowdedStep = step;
                Join(other);  // only adds to the simulated list
                if (!pushes || o.kind != Kind::Dynamic || o.awake || !o.box.Overlaps(touch)) continue;
                if (momentum > kWakeSpeed * (o.body != nullptr ? o.body->mass_ : 1.0f)) RequestWake(other);
            }
        }
        counts.moving = moving;
        ApplyWakes(/*settle=*/true);
    }

    void WriteBack() {
        for (int id : simulated) {
            Entry& e = entries[id];
            if (e.kind != Kind::Dynamic || !e.awake) continue;
            const btTransform& pose = e.object->getWorldTransform();
            e.center = FromBt(pose.getOrigin());
            e.rotation = FromBt(pose.getRotation());
            e.box = BoundsOf(e.center, e.rotation, e.halfExtents);
            e.transform->SetPositionAndRotation(e.center - e.rotation * e.offset, e.rotation);
            watch[id].seenChange = e.transform->worldChangeCount();
            GridOf(e).Move(id, e.box);
        }
    }

    // The world's own step for flying bodies, as Bullet moves a free body: damping, then gravity, then the
    // move. A flying body slow for long enough comes to rest where it is.
    void MoveFlyers() {
        scratch.clear();
        for (int id : flying) {
            Entry& e = entries[id];
            e.spin *= spinDamping;
            if (e.body->useGravity_) e.velocity += gravity * kFixedStep;
            if (e.spin == Vector3::zero()) {  // a fall without a turn
                e.center += e.velocity * kFixedStep;
            } else {
                const btTransform from = PoseOf(e);
                btTransform to;
                btTransformUtil::integrateTransform(from, Bt(e.velocity), Bt(e.spin), kFixedStep, to);
                e.center = FromBt(to.getOrigin());
                e.rotation = FromBt(to.getRotation());
            }
            e.box = BoundsOf(e.center, e.rotation, e.halfExtents);
            e.transform->SetPositionAndRotation(e.center - e.rotation * e.offset, e.rotation);
            watch[id].seenChange = e.transform->worldChangeCount();
            GridOf(e).Move(id, e.box);
            e.poseStale = true;
            const bool slow = e.velocity.SqrMagnitude() < kRestLinearSpeed * kRestLinearSpeed &&
                              e.spin.SqrMagnitude() < kRestAngularSpeed * kRestAngularSpeed;
            e.slowTime = slow ? e.slowTime + kFixedStep : 0.0f;
            if (e.slowTime > kRestSeconds) scratch.push_back(id);
        }
        for (int id : scratch) {
            Land(id);
            Entry& e = entries[id];
            e.awake = false;
            e.velocity = e.spin = Vector3::zero();
        }
    }

    // Whatever nothing moving has needed for a while leaves the work; an awake body leaves it to fly once
    // it has been alone for as long.
    void ParkIdle() {
        scratch.clear();
        for (int id : simulated) {
            const Entry& e = entries[id];
            if (IsAwake(e) ? step - e.crowdedStep <= kIdleSteps : step - e.neededStep <= kIdleSteps) continue;
            scratch.push_back(id);
        }
        for (int id : scratch) {
            const bool awake = IsAwake(entries[id]);
            Leave(id);
            if (awake) Fly(id);
        }
    }

    void StepOnce() {
        ++step;
        ++steps;
        FlushDirty();
        Poll();
        for (std::size_t i = 0; i < wakeBoxes.size(); ++i) WakeAround(wakeBoxes[i]);
        wakeBoxes.clear();
        ApplyWakes();
        GatherWork();
        world.stepSimulation(kFixedStep, 0);
        WriteBack();
        MoveFlyers();
        WakeOverlapped();
        RestSleepers();
        ParkIdle();
        counts.simulated = static_cast<int>(simulated.size() + flying.size());
        counts.flying = static_cast<int>(flying.size());
    }

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, RaycastHit& hit) {
        FlushDirty();
        const float length = direction.Magnitude();
        if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
        const Vector3 dir = direction / length;
        const float range = std::min(maxDistance, kMaxRayLength);
        const Vector3 end = origin + dir * range;
        const Aabb segment{{std::min(origin.x, end.x), std::min(origin.y, end.y), std::min(origin.z, end.z)},
                           {std::max(origin.x, end.x), std::max(origin.y, end.y), std::max(origin.z, end.z)}};
        Query(segment, found);
        float best = std::numeric_limits<float>::infinity();
        int bestId = -1;
        Vector3 bestNormal{};
        for (int id : found) {
            const Entry& e = entries[id];
            if (!mask.Contains(e.transform->gameObject().layer())) continue;
            Vector3 normal;
            const float t = RayIntoBox(origin, dir, range, e.center, e.rotation, e.halfExtents, normal);
            if (t >= 0.0f && t < best) {
                best = t;
                bestId = id;
                bestNormal = normal;
            }
        }
        if (bestId < 0) return false;
        hit.point = origin + dir * best;
        hit.normal = bestNormal;
        hit.distance = best;
        hit.collider = entries[bestId].collider;
        return true;
    }
};

PhysicsWorld::PhysicsWorld() {
    physics_detail::InstallBulletMemory();
    impl_ = std::make_unique<Impl>();
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(Scene& /*scene*/, float deltaTime) {
    if (!(deltaTime > 0.0f)) return;
    Impl& w = *impl_;
    w.accumulator += deltaTime;
    int steps = 0;
    while (w.accumulator >= kFixedStep && steps < kMaxStepsPerFrame) {
        w.StepOnce();
        w.accumulator -= kFixedStep;
        ++steps;
    }
    if (w.accumulator >= kFixedStep) w.accumulator = 0.0;
}

void PhysicsWorld::StepOnce() {
    impl_->StepOnce();
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                           RaycastHit& hit) {
    return impl_->Raycast(origin, direction, maxDistance, mask, hit);
}

Vector3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    Impl& w = *impl_;
    w.gravity = gravity;
    w.world.setGravity(Bt(gravity));
    // Bodies keep the gravity they were given: give them the new one, and let them feel it.
    for (int id = 0; id < static_cast<int>(w.entries.size()); ++id) {
        if (w.entries[id].body != nullptr) w.MarkDirty(id);
    }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    Impl& w = *impl_;
    const std::uint32_t oldA = w.layerMasks[a];
    const std::uint32_t oldB = w.layerMasks[b];
    if (ignore) {
        w.layerMasks[a] &= ~(1u << b);
        w.layerMasks[b] &= ~(1u << a);
    } else {
        w.layerMasks[a] |= 1u << b;
        w.layerMasks[b] |= 1u << a;
    }
    if (w.layerMasks[a] == oldA && w.layerMasks[b] == oldB) return;
    // Rejoin with the new masks (Bullet keeps a box's filter in its broadphase proxy).
    w.scratch.assign(w.simulated.begin(), w.simulated.end());
    for (int id : w.scratch) {
        w.Leave(id);
        w.Join(id);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->layerMasks[a] & (1u << b)) == 0;
}

PhysicsWorld::Counts PhysicsWorld::counts() const {
    return impl_->counts;
}

bool PhysicsWorld::IsSimulated(const BoxCollider& collider) const {
    if (collider.world_ != this || collider.entry_ < 0) return false;
    const Entry& e = impl_->entries[collider.entry_];
    return e.place == Place::Simulated || e.flying;
}

std::uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

std::uint64_t PhysicsWorld::heapAllocations() {
    return physics_detail::BulletHeapAllocations();
}

int PhysicsWorld::Register(BoxCollider& collider) {
    return impl_->Register(collider);
}

void PhysicsWorld::Enable(int entry) {
    impl_->Enable(entry);
}

void PhysicsWorld::Disable(int entry) {
    impl_->Disable(entry);
}

void PhysicsWorld::Release(int entry) {
    impl_->Release(entry);
}

void PhysicsWorld::Changed(int entry) {
    impl_->MarkDirty(entry);
}

void PhysicsWorld::AttachBody(Rigidbody& body) {
    Impl& w = *impl_;
    BoxCollider* collider = body.gameObject().GetComponent<BoxCollider>();
    if (collider == nullptr) return;
    // The box may not be enabled yet (a later component on the same object): record it now.
    if (collider->world_ == nullptr) collider->world_ = this;
    if (collider->entry_ < 0) collider->entry_ = w.Register(*collider);
    if (w.entries[collider->entry_].body == nullptr) w.Link(collider->entry_, body);
}

void PhysicsWorld::DetachBody(Rigidbody& body) {
    if (body.entry_ < 0) return;
    Entry& e = impl_->entries[body.entry_];
    if (e.body == &body) {
        e.body = nullptr;
        impl_->MarkDirty(body.entry_);
    }
    body.entry_ = -1;
}

Vector3 PhysicsWorld::Velocity(int entry) const {
    const Entry& e = impl_->entries[entry];
    if (e.kind != Kind::Dynamic || !e.awake || e.place < Place::Parked) return Vector3::zero();
    return e.place == Place::Simulated ? FromBt(RigidOf(e)->getLinearVelocity()) : e.velocity;
}

bool PhysicsWorld::Sleeping(int entry) const {
    const Entry& e = impl_->entries[entry];
    return e.kind == Kind::Dynamic && !e.dirty && !e.wakeQueued && !e.awake && e.place >= Place::Parked;
}

}  // namespace engine
