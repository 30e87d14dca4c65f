#pragma once

#include "core/IPoolObj.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "mine/PiecePlace.h"

class ResourceParabola;

// A resource piece: thrown by a hit, lies on the floor as a physical body until the minecart takes it,
// and goes back to its pool when its conveyor bucket is emptied. Pooled, in three kinds. Its place on that
// road is one state, moved on only by the hand-offs below; the registries' lists follow it.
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

    // Whether a lying piece is in physics, not where it is: a piece out of physics still lies in the mine.
    // Fell out of the mine and waits to be put back on the floor, out of physics (its box off).
    bool isWaiting = false;
    // Restored from the save and waiting, likewise, for its turn to lie where it was saved.
    bool isRestoring = false;

    engine::MeshRenderer* Mesh() const { return mesh; }

    PiecePlace place() const { return place_; }
    // The hand-offs along the road, each from the place(s) it follows. From anywhere else the move would
    // go back along the road or skip a holder: it is logged as an error and refused (false, the piece
    // stays where it was). The caller's lists move regardless, and the audit reports the disagreement.
    bool Throw();           // a cell throws it: in its pool -> flying
    bool Land();            // flying -> lying
    bool Reserve();         // the minecart takes it: lying -> flying into the cart
    bool ArriveInCart();    // flying into the cart -> in the cart
    bool ThrowToStack();    // flying into or in the cart -> flying to the stack
    bool Stack();           // flying to the stack -> stacked
    bool LoadIntoBucket();  // stacked -> flying into a bucket
    bool Pay();             // flying into a bucket -> in a bucket, paid
    // The road's end: in a bucket -> back in its pool (ReturnToPool).
    bool Empty();
    // A saved piece comes back out of its pool where the save had it: on the floor, or on the stack.
    bool RestoreLying();
    bool RestoreStacked();

    // Back to how the pool made it (kinematic, no gravity, its box on, ready to fly), then into the pool,
    // from any place: a piece taken off the road here (tests, benchmarks) is one the audit misses.
    void ReturnToPool();

    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override { gameObject().SetActive(false); }
    void OnTakeFromPool() override { gameObject().SetActive(true); }

  private:
    bool HandOff(const char* handOff, PiecePlace to, PiecePlace from, PiecePlace orFrom);
    bool HandOff(const char* handOff, PiecePlace to, PiecePlace from) {
        return HandOff(handOff, to, from, from);
    }

    PiecePlace place_ = PiecePlace::Pooled;
};
