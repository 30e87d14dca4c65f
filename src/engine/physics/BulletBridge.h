#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/physics/BoxRecord.h"

// Bullet's world, and boxes in and out of it. Bullet sees only the simulated boxes, and has objects only
// for boxes that have been simulated; a box leaving keeps its object for when it comes back. This is the
// only part that owns Bullet's world; the other parts reach it through here.
namespace engine::physics_detail {

class FreeFlight;
struct RecordTable;
struct WorldSettings;

class BulletBridge {
  public:
    BulletBridge(RecordTable& records, const WorldSettings& settings, FreeFlight& flight);

    void Reserve(std::size_t capacity);
    const std::vector<int>& simulated() const { return simulated_; }
    const btCollisionDispatcher& dispatcher() const { return dispatcher_; }
    void SetGravity(Vector3 gravity);

    // Into Bullet, as what it is now (awake, resting, kinematic or static). An awake body takes its speed
    // from the record.
    void Join(int id);
    // Bullet's object for the box, made now if it has none yet (a join makes it otherwise).
    void EnsureObject(int id);
    // Out of Bullet; the grids keep it for rays and for coming back, the record an awake body's speed.
    void Leave(int id);
    void RemoveFromBullet(Entry& e);
    // Rejoin every simulated box, with the layer masks as they are now (Bullet keeps a box's filter in its
    // broadphase proxy).
    void RejoinAll();
    // A simulated box whose object changed layer rejoins, so that the new layer takes effect in Bullet's
    // filter; rays read the layer as they go.
    void RejoinChangedLayers();

    // A box the game resized: its shape, if it has one, takes the new size.
    void Reshape(Entry& e);
    // Bullet's object goes if it was made for the other kind (rigid or fixed); the next join makes one.
    void DropObjectOfOtherKind(Entry& e, Kind kind);
    void DeleteObject(Entry& e);
    // The game moved the box: Bullet's object follows at once if it is simulated, else when it joins.
    void FollowMove(Entry& e);

    void Simulate();
    // The speeds of the awake bodies in Bullet, into their records, for Apart.
    void ReadSpeeds();
    // The poses Bullet computed, into the records, the grids and the transforms.
    void WriteBack();

  private:
    // Pairs of boxes that cannot move each other never reach the narrow phase: fixed and kinematic boxes
    // (cells, resting pieces, carried pieces) ignore one another. Layer filtering stays two-sided.
    struct PairFilter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };
    // Bullet's solver grows its pools to the largest batch of islands it has solved. They start large
    // enough for a busy floor, so that a warm game does not allocate when a landing happens to wake one
    // piece more than any landing before it.
    struct Solver final : btSequentialImpulseConstraintSolver {
        static constexpr int kBodies = 256;
        static constexpr int kContacts = 1024;
        Solver();
    };

    // Bullet's pair cache grows to the most pairs it has held, a warm game would allocate when a busy
    // landing makes more pairs than any before it: it starts with room for this many boxes all touching.
    static constexpr int kPrimedBoxes = 64;
    void PrimePairCache();
    // Bullet's island lists (the manifolds of the awake islands, an island's bodies, the batch handed to
    // the solver) grow likewise, to the most they have held: one step of a single island as large as the
    // solver's pools, a chain of bodies each overlapping the next, leaves them room for it.
    void PrimeIslands();

    btBoxShape* NewShape(const Entry& e) const;
    static void Size(btBoxShape& shape, const Entry& e);
    // Gives Bullet's body the settings of its kind: a resting dynamic body is a fixed box.
    void Configure(Entry& e);
    void AddToBullet(Entry& e);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    Solver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    PairFilter pairFilter_;

    RecordTable& records_;
    const WorldSettings& settings_;
    FreeFlight& flight_;
    std::vector<int> simulated_;
};

}  // namespace engine::physics_detail
