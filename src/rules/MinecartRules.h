#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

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
    // This far away, passing the spot may start an unload again.
    static constexpr float kLeaveDistance = 1.0f;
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

// The steps take the world as its own type (a class of MinecartWorld's), so that a final world's answers
// are direct calls: the fast-forward asks them every frame.
class MinecartRules {
  public:
    // A frame of the cart: its circuit and pick-ups, its approach, or its unload.
    template <class World>
    static void Step(MinecartState& cart, const MinecartTuning& tuning, World& world, float dt);

    enum class Offered { Taken, TooBig, Full };
    // A piece of `size` offered to the load: taken (counted in), too big for the room left, or the load is
    // full, which switches on unload mode (offer nothing more this frame).
    static Offered Offer(MinecartState& cart, const MinecartTuning& tuning, int size) {
        if (cart.currentSize >= tuning.capacity) {
            cart.moevToUnload = true;
            return Offered::Full;
        }
        if (cart.currentSize + size > tuning.capacity) return Offered::TooBig;
        cart.currentSize += size;
        return Offered::Taken;
    }

    // The circuit's point at an angle.
    struct Point {
        float x = 0;
        float z = 0;
    };
    static Point CircuitPoint(const MinecartTuning& tuning, float angle);

  private:
    template <class World>
    static void DriveCircuit(MinecartState& cart, const MinecartTuning& tuning, World& world, float dt,
                             float distance);
    template <class World>
    static void Approach(MinecartState& cart, const MinecartTuning& tuning, World& world, float dt);
    template <class World>
    static void Unload(MinecartState& cart, World& world, float dt);
};

template <class World>
void MinecartRules::Step(MinecartState& cart, const MinecartTuning& tuning, World& world, float dt) {
    static_assert(std::is_base_of_v<MinecartWorld, World>);
    if (cart.currentState == TrolleyState::MOVETOTARGET) {
        const float distance = world.DistanceToUnload();
        // A full stack takes nothing more until the buckets have made room: the cart goes round with its
        // load.
        const bool unloadNow =
            distance <= MinecartTuning::kStopDistance && world.LoadCount() > 0 && world.StackHasRoom() &&
            (cart.moevToUnload || !world.LooseLeft() || cart.currentSize >= tuning.capacity);
        if (unloadNow) {
            Approach(cart, tuning, world, dt);
        } else {
            DriveCircuit(cart, tuning, world, dt, distance);
        }
    } else if (cart.currentState == TrolleyState::UNLOAD) {
        Unload(cart, world, dt);
    }
}

template <class World>
void MinecartRules::DriveCircuit(MinecartState& cart, const MinecartTuning& tuning, World& world, float dt,
                                 float distance) {
    if (distance > MinecartTuning::kLeaveDistance) cart.canUnload = true;
    if (world.LoadCount() > 0 && cart.canUnload && distance <= MinecartTuning::kStopDistance) {
        cart.canUnload = false;
        cart.moevToUnload = true;
        world.ScheduleReset(MinecartTuning::kResetLoadDelay);
    }
    const Point point = CircuitPoint(tuning, cart.angle);
    world.DriveToward(point.x, point.z, dt);
    cart.angle += dt * tuning.angularSpeed;
    if (cart.angle >= MinecartTuning::kAngleWrap) cart.angle = 0;
    // Nor does it load more: what it carries is saved with the stack, which must stay within a save's limit.
    if (!cart.moevToUnload && world.StackHasRoom()) world.PickUp();
}

template <class World>
void MinecartRules::Approach(MinecartState& cart, const MinecartTuning& tuning, World& world, float dt) {
    cart.moevToUnload = true;
    cart.elapsedTime += dt;
    world.Approach(dt);
    if (world.DistanceToUnload() > MinecartTuning::kUnloadDistance) return;
    const int count = world.LoadCount();
    if (count > 0) world.StartThrow();
    cart.unloadOneResoureTime =
        count == 0 ? MinecartTuning::kEmptyUnloadStep : tuning.unloadTime / static_cast<float>(count);
    cart.loadDifferenceTime = 0;
    cart.currentState = TrolleyState::UNLOAD;
}

// One piece lands on the stack a step, the next thrown as it lands; the steps due in a frame are whole,
// their fractions carried on.
template <class World>
void MinecartRules::Unload(MinecartState& cart, World& world, float dt) {
    cart.elapsedTime += dt;
    world.PoseThrow();
    if (cart.elapsedTime < cart.unloadOneResoureTime) return;

    const float steps = cart.elapsedTime / cart.unloadOneResoureTime;
    int due = static_cast<int>(std::floor(steps));
    cart.loadDifferenceTime += steps - static_cast<float>(due);
    if (cart.loadDifferenceTime > 1) {
        cart.loadDifferenceTime -= 1;
        ++due;
    }
    cart.elapsedTime = 0;
    for (int i = 0; i < due; ++i) {
        if (world.LoadCount() == 0) {
            cart.canUnload = false;
            cart.currentState = TrolleyState::MOVETOTARGET;
            return;
        }
        const int size = world.ThrownSize();
        if (cart.currentSize - size < 0) {
            cart.currentSize = 0;
            cart.moevToUnload = false;
            cart.canUnload = false;
            cart.currentState = TrolleyState::MOVETOTARGET;
            world.DropThrown();
            return;
        }
        cart.currentSize -= size;
        world.LandThrown();
        if (world.LoadCount() == 0) {
            cart.canUnload = false;
            cart.moevToUnload = false;
            cart.currentState = TrolleyState::MOVETOTARGET;
            return;
        }
        world.StartThrow();
    }
}
