#include "rules/MinecartRules.h"

#include <cmath>

#include "engine/math/PortableMath.h"

void MinecartRules::Step(MinecartState& cart, const MinecartTuning& tuning, MinecartWorld& world, float dt) {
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

MinecartRules::Offered MinecartRules::Offer(MinecartState& cart, const MinecartTuning& tuning, int size) {
    if (cart.currentSize >= tuning.capacity) {
        cart.moevToUnload = true;
        return Offered::Full;
    }
    if (cart.currentSize + size > tuning.capacity) return Offered::TooBig;
    cart.currentSize += size;
    return Offered::Taken;
}

MinecartRules::Point MinecartRules::CircuitPoint(const MinecartTuning& tuning, float angle) {
    return {tuning.centerX + engine::portable::Cos(angle) * tuning.radius,
            tuning.centerZ + engine::portable::Sin(angle) * tuning.radius};
}

void MinecartRules::DriveCircuit(MinecartState& cart, const MinecartTuning& tuning, MinecartWorld& world,
                                 float dt, float distance) {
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

void MinecartRules::Approach(MinecartState& cart, const MinecartTuning& tuning, MinecartWorld& world,
                             float dt) {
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
void MinecartRules::Unload(MinecartState& cart, MinecartWorld& world, float dt) {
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
