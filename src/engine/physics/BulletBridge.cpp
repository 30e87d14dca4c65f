/*
 * Moves boxes between the shared records and Bullet's world. Join gives a box's Bullet object the
 * record's pose, settings and speed, adds it to the world and lists it in simulated_; Leave takes
 * it out but keeps the object for the next Join. In between, Simulate runs a step, and ReadSpeeds
 * and WriteBack copy speeds and poses into the records. The constructor runs temporary boxes
 * through the empty world so that Bullet's pools have grown beforehand. A listed box's slot is its
 * index in simulated_, so the two must change together.
 */
#include "engine/physics/BulletBridge.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "engine/physics/BoxMath.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/FreeFlight.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/RecordTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WorldSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine::physics_detail {

// Both layers must accept each other: if layer 3's mask lacks bit 5 the two do not pair, whatever
// layer 5's mask says. The last test reads the flags Configure sets, so a resting dynamic body
// counts as fixed. Bullet asks when it makes a pair, so the flags must be right before a box is
// added.
bool BulletBridge::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
    if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject());
}

// A contact can need two friction rows, one for each direction along the surface, hence twice the
// contacts: 2048 for 1024.
BulletBridge::Solver::Solver() {
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
}

BulletBridge::BulletBridge(RecordTable& records, const WorldSettings& settings, FreeFlight& flight)
    : records_(records), settings_(settings), flight_(flight) {
    world_.setGravity(Bt(settings_.gravity));
    // Bullet would recompute the bounds of every box, fixed ones included, on every step.
    world_.setForceUpdateAllAabbs(false);
    world_.getPairCache()->setOverlapFilterCallback(&pairFilter_);
    // A box joining finds its pairs in the step's broadphase pass, whose walk of the trees keeps its stack,
    // rather than at once with a stack of its own: that one goes to the heap whenever the trees are deeper
    // than it has room for, as when a heap joins at once.
    broadphase_.m_deferedcollide = true;
    // Pieces are small light boxes: a few iterations settle their contacts as well as Bullet's ten.
    world_.getSolverInfo().m_numIterations = kSolverIterations;
    // Priming comes last, with the pair filter and broadphase mode in place, so that it takes the
    // same paths through Bullet as later steps do.
    PrimePairCache();
    PrimeIslands();
}

void BulletBridge::PrimePairCache() {
    // Boxes overlapping one another, all at once, then gone: the pair cache and the contact pools keep the
    // room they needed.
    btBoxShape shape(btVector3(1, 1, 1));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    // The boxes all stand at the same spot, so 64 of them make 64 * 63 / 2 = 2016 pairs.
    for (int i = 0; i < kPrimedBoxes; ++i) {
        auto box = std::make_unique<btCollisionObject>();
        box->setCollisionShape(&shape);
        box->setCollisionFlags(0);  // neither fixed nor kinematic, so that the pair filter lets it meet
        // The dynamics world files plain collision objects as static ones, which never meet each other.
        world_.addCollisionObject(box.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        boxes.push_back(std::move(box));
    }
    world_.performDiscreteCollisionDetection();
    // The world holds plain pointers, so the boxes must come out before they and the shape on the
    // stack are destroyed.
    for (auto& box : boxes) world_.removeCollisionObject(box.get());
}

void BulletBridge::PrimeIslands() {
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> chain;
    for (int i = 0; i < Solver::kBodies; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
        // Each box is 1 wide and 0.9 from the last: it overlaps its neighbours by 0.1 and misses
        // the next but one by 0.8, which gives one long island with few contacts per body.
        info.m_startWorldTransform.setOrigin(btVector3(0.9f * static_cast<float>(i), 0, 0));
        auto body = std::make_unique<btRigidBody>(info);
        world_.addRigidBody(body.get());
        chain.push_back(std::move(body));
    }
    // A whole step is needed, since collision detection alone builds no islands.
    world_.stepSimulation(kFixedStep, 0);
    for (auto& body : chain) world_.removeRigidBody(body.get());
}

void BulletBridge::Reserve(std::size_t capacity) {
    simulated_.reserve(capacity);
}

// Bullet passes the new value on to its active bodies, except those Configure flagged to ignore
// world gravity. Configure reads settings_ at later joins, so settings_ must hold the same value.
void BulletBridge::SetGravity(Vector3 gravity) {
    world_.setGravity(Bt(gravity));
}

btBoxShape* BulletBridge::NewShape(const Entry& e) const {
    auto* shape = new btBoxShape(Bt(e.halfExtents));
    Size(*shape, e);
    return shape;
}

// The margin is a quarter of the thinnest half extent, at most 0.04: a half extent of 0.1 gives
// 0.025, and 0.5 gives 0.04. Bullet takes the margin out of the box's inside, so the outer size
// stays.
void BulletBridge::Size(btBoxShape& shape, const Entry& e) {
    shape.setMargin(std::min(0.04f, 0.25f * MinOf(e.halfExtents)));
}

// The shape comes first because both kinds of object are built on it. Calling again once both
// exist changes nothing. The mass given here does not last: Configure sets mass and flags at each
// join of a rigid body.
void BulletBridge::EnsureObject(int id) {
    Entry& e = records_.entries[id];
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
    // A new object does not have the box's pose yet; the next Join writes it.
    e.poseStale = true;
}

// With no shape yet there is nothing to do, as EnsureObject will build one from the current half
// extents. Inertia and broadphase bounds are not renewed here, but at the next join.
void BulletBridge::Reshape(Entry& e) {
    if (e.shape == nullptr) return;
    // Made afresh in its own memory: pooled pieces take a new size each time they come out, in warm frames.
    e.shape->~btBoxShape();
    new (e.shape) btBoxShape(Bt(e.halfExtents));
    Size(*e.shape, e);
    if (e.object != nullptr) e.object->setCollisionShape(e.shape);
}

// RigidOf casts by kind without checking, so an object of the wrong type must go before the new
// kind is used. Dynamic to kinematic keeps the btRigidBody; dynamic to static deletes it. The box
// must be out of Bullet by then.
void BulletBridge::DropObjectOfOtherKind(Entry& e, Kind kind) {
    const bool rigid = kind != Kind::Static;
    if (e.object != nullptr && rigid != (btRigidBody::upcast(e.object) != nullptr)) {
        delete e.object;
        e.object = nullptr;
    }
}

// The box must have left Bullet first, as the world would otherwise keep a pointer to it. A box
// that was never simulated has null pointers, which delete ignores.
void BulletBridge::DeleteObject(Entry& e) {
    delete e.object;
    delete e.shape;
}

// Needs a rigid object, so Join skips it for static boxes. The same body may have been awake,
// resting or kinematic before, so each branch sets the flags, mass and activation afresh.
void BulletBridge::Configure(Entry& e) {
    btRigidBody* rb = RigidOf(e);
    const btVector3 zero(0, 0, 0);
    const int fixedFlags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.kind == Kind::Dynamic && e.awake) {
        const Rigidbody& body = *e.body;
        btVector3 inertia;
        e.shape->calculateLocalInertia(body.mass(), inertia);
        rb->setCollisionFlags(rb->getCollisionFlags() & ~fixedFlags);
        rb->setMassProps(body.mass(), inertia);
        // Without the flag, adding the body to the world would replace its zero gravity with the
        // world's.
        const int flags = rb->getFlags();
        rb->setFlags(body.useGravity() ? flags & ~BT_DISABLE_WORLD_GRAVITY
                                       : flags | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(body.useGravity() ? Bt(settings_.gravity) : zero);
        // Forced, because a plain setActivationState does not override the DISABLE_DEACTIVATION
        // left from a time as a kinematic box.
        rb->forceActivationState(ACTIVE_TAG);
        rb->setDeactivationTime(0.0f);
    } else {
        rb->setMassProps(0.0f, zero);  // sets CF_STATIC_OBJECT
        rb->setLinearVelocity(zero);
        rb->setAngularVelocity(zero);
        if (e.kind == Kind::Kinematic) {
            // Must follow setMassProps, whose zero mass has just marked the body static; a
            // kinematic box has to lose that flag.
            rb->setCollisionFlags((rb->getCollisionFlags() & ~fixedFlags) |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setCollisionFlags((rb->getCollisionFlags() & ~fixedFlags) |
                                  btCollisionObject::CF_STATIC_OBJECT);
            rb->forceActivationState(ISLAND_SLEEPING);
        }
    }
    // Turns the local inertia into world axes by the body's rotation, so the pose must already be
    // set.
    rb->updateInertiaTensor();
}

// The record keeps the layer unclamped, so that RejoinChangedLayers compares like with like. The
// clamp keeps the shift and the mask lookup in range: layer 3 gives group 8, and layer 40 is
// filtered as 31.
void BulletBridge::AddToBullet(Entry& e) {
    e.layer = e.transform->gameObject().layer();
    const int layer = std::clamp(e.layer, 0, 31);
    const int group = static_cast<int>(1u << layer);
    const int mask = static_cast<int>(settings_.layerMasks[layer]);
    if (btRigidBody* rb = RigidOf(e)) {
        world_.addRigidBody(rb, group, mask);
    } else {
        world_.addCollisionObject(e.object, group, mask);
        e.object->forceActivationState(ISLAND_SLEEPING);  // never moves: Bullet skips its bounds
    }
}

// Chooses by the record's kind, so the kind must still be the one the box joined with.
void BulletBridge::RemoveFromBullet(Entry& e) {
    if (btRigidBody* rb = RigidOf(e)) {
        world_.removeRigidBody(rb);
    } else {
        world_.removeCollisionObject(e.object);
    }
}

// The order matters: the pose goes in before Configure, which needs the rotation for the inertia,
// and both come before AddToBullet, where Bullet takes the bounds and flags for finding pairs.
void BulletBridge::Join(int id) {
    Entry& e = records_.entries[id];
    // Marked even when the box is already in, so that repeated joins keep it counted as needed.
    e.neededStep = records_.step;
    if (e.place == Place::Simulated) return;
    if (e.flying) flight_.Land(id);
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
        e.crowdedStep = records_.step;
        MarkMoving(e, records_.step);
    }
    AddToBullet(e);
    e.place = Place::Simulated;
    e.slot = static_cast<int>(simulated_.size());
    simulated_.push_back(id);
}

// The box must be simulated. Change awake only afterwards: a resting body marked awake too early
// would have its recorded speed overwritten by Bullet's zero.
void BulletBridge::Leave(int id) {
    Entry& e = records_.entries[id];
    if (e.kind == Kind::Dynamic && e.awake) {
        e.velocity = FromBt(RigidOf(e)->getLinearVelocity());
        e.spin = FromBt(RigidOf(e)->getAngularVelocity());
    }
    RemoveFromBullet(e);
    // The last box fills the gap, so removal takes constant time but changes the order: taking 4
    // out of [4, 7, 9] leaves [9, 7]. The slot is cleared last because the box may itself be the
    // last one.
    const int last = simulated_.back();
    simulated_[e.slot] = last;
    records_.entries[last].slot = e.slot;
    simulated_.pop_back();
    e.slot = -1;
    e.place = Place::Parked;
}

// Works from a copy, since Leave and Join reorder simulated_. It overwrites the shared scratch
// list, and rejoining restarts an awake body's count of still steps.
void BulletBridge::RejoinAll() {
    std::vector<int>& scratch = records_.scratch;
    scratch.assign(simulated_.begin(), simulated_.end());
    for (int id : scratch) {
        Leave(id);
        Join(id);
    }
}

// Collects first and rejoins afterwards, because Leave would shuffle the list during the walk.
void BulletBridge::RejoinChangedLayers() {
    std::vector<int>& scratch = records_.scratch;
    scratch.clear();
    for (int id : simulated_) {
        const Entry& e = records_.entries[id];
        if (e.transform->gameObject().layer() != e.layer) scratch.push_back(id);
    }
    for (int id : scratch) {
        Leave(id);
        Join(id);
    }
}

void BulletBridge::FollowMove(Entry& e) {
    if (e.place == Place::Simulated) {
        const btTransform pose = PoseOf(e);
        e.object->setWorldTransform(pose);
        // Bullet would take a kinematic move as a speed; the game's moves are teleports.
        e.object->setInterpolationWorldTransform(pose);
        // Bullet refreshes bounds by itself just for active objects, so a sleeping box would keep
        // its old ones.
        world_.updateSingleAabb(e.object);
    } else {
        e.poseStale = true;
    }
}

// With zero substeps Bullet takes one step of exactly this length and carries no time over.
void BulletBridge::Simulate() {
    world_.stepSimulation(kFixedStep, 0);
}

void BulletBridge::ReadSpeeds() {
    for (int id : simulated_) {
        Entry& e = records_.entries[id];
        if (!IsAwake(e)) continue;
        e.velocity = FromBt(RigidOf(e)->getLinearVelocity());
        e.spin = FromBt(RigidOf(e)->getAngularVelocity());
    }
}

// Resting, kinematic and static boxes are skipped, as Bullet does not move them.
void BulletBridge::WriteBack() {
    for (int id : simulated_) {
        Entry& e = records_.entries[id];
        if (e.kind != Kind::Dynamic || !e.awake) continue;
        const btTransform& pose = e.object->getWorldTransform();
        e.center = FromBt(pose.getOrigin());
        e.rotation = FromBt(pose.getRotation());
        e.box = BoundsOf(e.center, e.rotation, e.halfExtents);
        // The object's origin is the centre less the turned offset: centre (0, 2, 0) with offset
        // (0, 0.5, 0) gives (0, 1.5, 0) unturned, and (0, 2.5, 0) upside down.
        e.transform->SetPositionAndRotation(e.center - e.rotation * e.offset, e.rotation);
        // Read after our own write, so that it is not taken for a move by the game.
        records_.watch[id].seenChange = e.transform->worldChangeCount();
        records_.GridOf(e).Move(id, e.box);
    }
}

}  // namespace engine::physics_detail
