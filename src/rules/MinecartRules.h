#pragma once

#include <cstdint>

#include "rules/TrolleyState.h"

// The minecart's rules, stepped by the scene's cart against the scene and by the offline fast-forward
// against its landing spots: the circuit it drives, when it turns in to unload, what fits in its load,
// and the pace at which it throws its load onto the stack.

// What the cart knows between frames. The scene's cart is one (its fields keep these names).
struct MinecartState {
    TrolleyState currentState = TrolleyState::MOVETOTARGET;
    float angle = 0;            // on the circuit, radians
    bool canUnload = true;      // passing the unload spot may start an unload
    bool moevToUnload = false;  // unload mode: take nothing more, head for the unload spot
    int currentSize = 0;        // the load's total size
    float elapsedTime = 0;      // of the approach and of the throw under way
    float unloadOneResoureTime = 0;
    float loadDifferenceTime = 0;  // fraction of an unload step carried between frames
};

struct MinecartTuning {
    static constexpr float kStartAngle = 9.550239f;
    static constexpr float kStopDistance = 0.5f;     // passing this close with a load switches on unload mode
    static constexpr float kUnloadDistance = 0.55f;  // the approach ends this close
    static constexpr float kLeaveDistance =
        1.0f;  // this far away, passing the spot may start an unload again
    static constexpr float kResetLoadDelay = 3.5f;
    static constexpr float kAngleWrap = 360;  // radians: the circuit's angle restarts from 0 here
    static constexpr float kEmptyUnloadStep = 0.1f;
    static constexpr float kReach = 3.0f;  // a piece at exactly this distance is out of the cart's reach

    float centerX = 0;  // the circuit's centre on the map
    float centerZ = 0;
    float radius = 1;
    float angularSpeed = 1;     // radians per second
    std::int32_t capacity = 0;  // of a load, by its upgrade level
    float unloadTime = 2;       // a whole load's throw onto the stack
};

// What the rules ask of the world the cart drives in.
class MinecartWorld {
  public:
    // Horizontal distance from the cart to the unload spot.
    virtual float DistanceToUnload() const = 0;
    virtual int LoadCount() const = 0;  // pieces carried
    virtual bool StackHasRoom() const = 0;
    virtual bool LooseLeft() const = 0;  // pieces the crew has thrown that are not yet the cart's
    // canUnload comes back on after this many seconds.
    virtual void ScheduleReset(float delay) = 0;
    // A frame's drive toward the circuit's point.
    virtual void DriveToward(float x, float z, float dt) = 0;
    // Offers what lies in reach, each piece through MinecartRules::Offer.
    virtual void PickUp() = 0;
    // A frame's drive toward the unload spot.
    virtual void Approach(float dt) = 0;
    // The top piece of the load leaves the cart for the stack.
    virtual void StartThrow() = 0;
    // The thrown piece in flight, `elapsedTime` into it.
    virtual void PoseThrow() = 0;
    virtual int ThrownSize() const = 0;
    // The thrown piece lands on the stack and leaves the load.
    virtual void LandThrown() = 0;
    // The load's count went wrong: the thrown piece is let go where it is.
    virtual void DropThrown() = 0;

  protected:
    ~MinecartWorld() = default;
};

class MinecartRules {
  public:
    // A frame of the cart: its circuit and pick-ups, its approach, or its unload.
    static void Step(MinecartState& cart, const MinecartTuning& tuning, MinecartWorld& world, float dt);

    enum class Offered { Taken, TooBig, Full };
    // A piece of `size` offered to the load: taken (counted in), too big for the room left, or the load is
    // full, which switches on unload mode (offer nothing more this frame).
    static Offered Offer(MinecartState& cart, const MinecartTuning& tuning, int size);

    // The circuit's point at an angle.
    struct Point {
        float x = 0;
        float z = 0;
    };
    static Point CircuitPoint(const MinecartTuning& tuning, float angle);

  private:
    static void DriveCircuit(MinecartState& cart, const MinecartTuning& tuning, MinecartWorld& world,
                             float dt, float distance);
    static void Approach(MinecartState& cart, const MinecartTuning& tuning, MinecartWorld& world, float dt);
    static void Unload(MinecartState& cart, MinecartWorld& world, float dt);
};
