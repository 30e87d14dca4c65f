#pragma once

#include "core/IPoolObj.h"
#include "engine/Component.h"
#include "engine/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"

class ResourceParabola;

// A resource piece: thrown by a hit, lies on the floor as a physical body until the minecart takes it,
// and goes back to its pool when its conveyor bucket is emptied. Pooled, in three kinds.
class Resource : public engine::Component, public IPoolObj {
  public:
    // A dropped piece lands inside these world bounds on x and z, the floor's width.
    static constexpr float kDropMin = -1.6f;
    static constexpr float kDropMax = 2.2f;
    // A dropped piece is scaled from the smaller to the larger of these.
    static constexpr float kMinScale = 0.15f;
    static constexpr float kMaxScale = 0.25f;
    // A saved piece keeps no size: wherever it comes back (floor or stack), it has the middle one.
    static constexpr float kRestoredScale = 0.5f * (kMinScale + kMaxScale);

    // Scene-configured.
    PoolTag poolTag = PoolTag::Resource;
    engine::MeshRenderer* mesh = nullptr;
    ResourceParabola* parabolaMovement = nullptr;
    int size = 1;  // load units it takes in the minecart and a bucket
    engine::Rigidbody* rb = nullptr;

    bool isMoveToFloor = false;  // still flying from its cell
    bool isUsed = false;         // reserved by the minecart
    // Fell out of the mine and waits to be put back on the floor, out of physics (its box off).
    bool isWaiting = false;
    // Restored from the save and waiting, likewise, for its turn to lie where it was saved.
    bool isRestoring = false;

    engine::MeshRenderer* Mesh() const { return mesh; }

    // Back to how the pool made it (kinematic, no gravity, its box on, ready to fly), then into the pool.
    void ReturnToPool();

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override { gameObject().SetActive(false); }
    void OnTakeFromPool() override { gameObject().SetActive(true); }
};
