#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "rules/WalletRules.h"

// The bucket loop's rules, stepped by the scene's conveyor against its buckets and by the offline
// fast-forward against a loop of evenly spaced buckets: when a bucket passing the stack takes its top
// piece, each piece's flight into the bucket and the payment on the way, and what else fits in.

// What the loop knows between frames. The scene's conveyor is one (its fields keep these names).
struct ConveyorState {
    float elapsedTime = 0;  // into the flight of the piece being loaded
    bool isStatic = false;  // loading: the loop stands still
    bool isPlayed = false;  // the piece in flight has been paid for
};

struct ConveyorTuning {
    static constexpr float kLoadingWindow = 0.1f;  // a bucket this close to the loading height takes pieces
    static constexpr float kPaymentPoint = 0.7f;   // of a piece's flight into a bucket, when it is paid

    float loadTime = 4;         // to fill a whole bucket
    std::int32_t capacity = 0;  // of a bucket, by the conveyor's upgrade level
    float incomeValue = 1;      // paid per unit of a piece's size, by the income upgrade level
};

// What the rules ask of the world the loop runs in.
class ConveyorWorld {
  public:
    virtual bool StackEmpty() const = 0;
    virtual int TopSize() const = 0;   // of the stack's top piece
    virtual int LoadFill() const = 0;  // the size loaded into the bucket being filled
    // The stack's top piece starts its flight into the bucket being filled, and counts in its load.
    virtual void LoadTop() = 0;
    // The loaded piece in flight, `share` of the way in.
    virtual void PoseLoad(float share) = 0;
    virtual int LoadSize() const = 0;  // of the piece in flight
    // The piece in flight is paid: `value` as the tables give it, `income` what the wallet gets.
    virtual void Pay(float value, std::int32_t income) = 0;
    // The piece in flight is in the bucket.
    virtual void LoadLanded() = 0;
    // The bucket goes on; the loop moves again from the next frame.
    virtual void LoadingDone() = 0;
    // A frame of the loop: the buckets move, and one passing the stack may start loading
    // (ConveyorRules::TakesLoad, ConveyorRules::StartLoading).
    virtual void MoveLoop(float dt) = 0;

  protected:
    ~ConveyorWorld() = default;
};

// The steps take the world as its own type (a class of ConveyorWorld's), so that a final world's answers
// are direct calls.
class ConveyorRules {
  public:
    template <class World>
    static void Step(ConveyorState& loop, const ConveyorTuning& tuning, World& world, float dt);

    // Whether a bucket `heightFromLoading` above the loading height, holding `fill` of `capacity`, takes
    // the stack's top piece (the scene checks too that it is on its way up).
    static bool TakesLoad(bool stackEmpty, std::int32_t fill, std::int32_t capacity,
                          float heightFromLoading) {
        return !stackEmpty && fill < capacity && std::abs(heightFromLoading) < ConveyorTuning::kLoadingWindow;
    }
    template <class World>
    static void StartLoading(ConveyorState& loop, World& world) {
        world.LoadTop();
        loop.isStatic = true;
    }

  private:
    template <class World>
    static void LoadingStep(ConveyorState& loop, const ConveyorTuning& tuning, World& world, float dt);
};

template <class World>
void ConveyorRules::Step(ConveyorState& loop, const ConveyorTuning& tuning, World& world, float dt) {
    static_assert(std::is_base_of_v<ConveyorWorld, World>);
    if (loop.isStatic) {
        LoadingStep(loop, tuning, world, dt);
        return;
    }
    world.MoveLoop(dt);
}

template <class World>
void ConveyorRules::LoadingStep(ConveyorState& loop, const ConveyorTuning& tuning, World& world, float dt) {
    // A piece's flight lasts the time to fill a whole bucket over its capacity, whatever the piece's size.
    const float flight = tuning.loadTime / static_cast<float>(tuning.capacity);
    loop.elapsedTime += dt;
    world.PoseLoad(loop.elapsedTime / flight);
    if (!loop.isPlayed && loop.elapsedTime >= ConveyorTuning::kPaymentPoint * flight) {
        loop.isPlayed = true;
        const float value = WalletRules::PaymentValue(tuning.incomeValue, world.LoadSize());
        world.Pay(value, WalletRules::Income(value));
    }
    if (loop.elapsedTime < flight) return;
    loop.isPlayed = false;
    loop.elapsedTime = 0;
    world.LoadLanded();
    const std::int32_t fill = world.LoadFill();
    if (!world.StackEmpty() && fill < tuning.capacity && world.TopSize() + fill <= tuning.capacity) {
        world.LoadTop();
        return;
    }
    world.LoadingDone();
    loop.isStatic = false;
}
