/*
 * Switches a conveyor between moving and standing still while stacked pieces fly into a bucket one
 * at a time. StartLoading stops the loop, later Steps advance the flight, and movement resumes
 * once no further piece fits.
 */
#include "rules/ConveyorRules.h"

#include <cmath>

#include "rules/WalletRules.h"

void ConveyorRules::Step(ConveyorState& loop, const ConveyorTuning& tuning, ConveyorWorld& world, float dt) {
    if (loop.isStatic) {
        LoadingStep(loop, tuning, world, dt);
        return;
    }
    world.MoveLoop(dt);
}

bool ConveyorRules::TakesLoad(bool stackEmpty, std::int32_t fill, std::int32_t capacity,
                              float heightFromLoading) {
    return !stackEmpty && fill < capacity && std::abs(heightFromLoading) < ConveyorTuning::kLoadingWindow;
}

void ConveyorRules::StartLoading(ConveyorState& loop, ConveyorWorld& world) {
    world.LoadTop();
    loop.isStatic = true;
}

void ConveyorRules::LoadingStep(ConveyorState& loop, const ConveyorTuning& tuning, ConveyorWorld& world,
                                float dt) {
    // A piece's flight lasts the time to fill a whole bucket over its capacity, whatever the piece's size.
    const float flight = tuning.loadTime / static_cast<float>(tuning.capacity);
    loop.elapsedTime += dt;
    world.PoseLoad(loop.elapsedTime / flight);
    // isPlayed keeps this to one payment a piece, since the time test stays true for the rest of
    // the flight.
    if (!loop.isPlayed && loop.elapsedTime >= ConveyorTuning::kPaymentPoint * flight) {
        loop.isPlayed = true;
        const float value = WalletRules::PaymentValue(tuning.incomeValue, world.LoadSize());
        world.Pay(value, WalletRules::Income(value));
    }
    if (loop.elapsedTime < flight) return;
    loop.isPlayed = false;
    // Time past the flight's end is dropped, not carried into the next piece.
    loop.elapsedTime = 0;
    world.LoadLanded();
    const std::int32_t fill = world.LoadFill();
    // With 8 of 10 filled, a top piece of 2 follows at once, but one of 3 ends the loading.
    if (!world.StackEmpty() && fill < tuning.capacity && world.TopSize() + fill <= tuning.capacity) {
        world.LoadTop();
        return;
    }
    world.LoadingDone();
    loop.isStatic = false;
}
