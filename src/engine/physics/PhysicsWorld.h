#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/scene/FrameSystem.h"
#include "engine/scene/LayerMask.h"

namespace engine {

class BoxCollider;
class Rigidbody;
struct RaycastHit;

// The scene's rigid-body world (Bullet underneath). Scene::physics() makes it on first use and steps it in
// the physics phase: fixed steps of kFixedStep, as many as the frame time covers.
//
// Only what can move takes part in a step. A body that comes to rest, and a static box with nothing
// moving near it, leave the step and cost nothing until something can move them: a moving body comes
// near, the box under a resting body goes away or moves, or the game changes the body (kinematic, velocity,
// position, gravity, mass). They come back exactly where they were. A body falling with nothing near it
// costs little more: the world moves it as Bullet would, until something comes near.
class PhysicsWorld final : public FrameSystem {
  public:
    static constexpr float kFixedStep = 1.0f / 60.0f;
    // A frame longer than this many steps drops the rest of its time rather than fall further behind.
    static constexpr int kMaxStepsPerFrame = 8;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Step(Scene& scene, float deltaTime) override;
    // One fixed step now, outside the frame's accumulator.
    void StepOnce();

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask, RaycastHit& hit);

    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);
    // Objects on layers a and b pass through each other (or collide again). Every pair collides at first.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // What the last step worked on.
    struct Counts {
        int colliders = 0;  // enabled boxes
        int simulated = 0;  // in the step's work, in Bullet or flying
        int moving = 0;     // awake dynamic bodies and kinematic bodies that moved
        int flying = 0;     // awake bodies with nothing near, which the world moves without Bullet
        int solved = 0;     // awake bodies in Bullet: what its solver works on
        int polled = 0;     // boxes the last step read again because the game moved their transforms
    };
    Counts counts() const;
    // In the step's work: in Bullet (a resting body brought in as a fixed box too), flying, or a kinematic
    // body the game moved in the last step.
    bool IsSimulated(const BoxCollider& collider) const;
    std::uint64_t stepCount() const;
    // Heap allocations Bullet has made (its memory does not go through operator new).
    static std::uint64_t heapAllocations();

  private:
    friend class BoxCollider;
    friend class Rigidbody;
    int Register(BoxCollider& collider);
    void Enable(int entry);
    void Disable(int entry);
    void Release(int entry);
    void Changed(int entry);
    void AttachBody(Rigidbody& body);
    void DetachBody(Rigidbody& body);
    Vector3 Velocity(int entry) const;
    bool Sleeping(int entry) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
