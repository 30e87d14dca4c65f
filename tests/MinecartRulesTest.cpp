#include <gtest/gtest.h>

#include <vector>

#include "rules/MinecartRules.h"

namespace {
// A cart's world of numbers: the distance to the unload spot is set by the test, a load is a list of
// piece sizes, the stack a count.
class CartWorld final : public MinecartWorld {
  public:
    float distance = 5;
    std::vector<int> load;
    int stacked = 0;
    bool stackHasRoom = true;
    bool looseLeft = true;
    int drives = 0, approaches = 0, pickUps = 0, throws = 0, drops = 0;
    float resetDelay = 0;

    float DistanceToUnload() const override { return distance; }
    int LoadCount() const override { return static_cast<int>(load.size()); }
    bool StackHasRoom() const override { return stackHasRoom; }
    bool LooseLeft() const override { return looseLeft; }
    void ScheduleReset(float delay) override { resetDelay = delay; }
    void DriveToward(float, float, float) override { ++drives; }
    void PickUp() override { ++pickUps; }
    void Approach(float) override { ++approaches; }
    void StartThrow() override { ++throws; }
    void PoseThrow() override {}
    int ThrownSize() const override { return load.back(); }
    void LandThrown() override {
        load.pop_back();
        ++stacked;
    }
    void DropThrown() override { ++drops; }
};

MinecartTuning Tuning(int capacity) {
    MinecartTuning tuning;
    tuning.capacity = capacity;
    tuning.unloadTime = 1;
    return tuning;
}
}  // namespace

// Within the stop distance with a load, the cart turns in to unload only when it is in unload mode, the crew
// has left nothing loose, or it is full, and never while the stack has no room.
TEST(MinecartStep, TurnsInToUnloadOnlyWhenItShould) {
    struct Case {
        const char* name;
        float distance;
        int pieces;
        bool stackHasRoom, looseLeft, unloadMode;
        int size;  // of the load, capacity 4
        bool turnsIn;
    };
    const Case cases[] = {
        {"in unload mode at the spot", 0.5f, 1, true, true, true, 1, true},
        {"nothing left loose", 0.3f, 1, true, false, false, 1, true},
        {"full", 0.3f, 2, true, true, false, 4, true},
        {"neither full nor in unload mode", 0.3f, 1, true, true, false, 1, false},
        {"just past the stop distance", 0.5001f, 1, true, true, true, 1, false},
        {"empty", 0.3f, 0, true, false, true, 0, false},
        {"the stack is full", 0.3f, 1, false, false, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CartWorld world;
        world.distance = c.distance;
        world.load.assign(static_cast<std::size_t>(c.pieces), 1);
        world.stackHasRoom = c.stackHasRoom;
        world.looseLeft = c.looseLeft;
        MinecartState cart;
        cart.canUnload = false;  // passing the spot starts nothing here
        cart.moevToUnload = c.unloadMode;
        cart.currentSize = c.size;
        MinecartRules::Step(cart, Tuning(4), world, 0.1f);
        EXPECT_EQ(world.approaches, c.turnsIn ? 1 : 0);
        EXPECT_EQ(world.drives, c.turnsIn ? 0 : 1);
        EXPECT_EQ(cart.currentState, c.turnsIn ? TrolleyState::UNLOAD : TrolleyState::MOVETOTARGET)
            << "the spot is within the approach's end";
    }
}

// Passing the spot with a load switches on unload mode once, and again only after the cart has been away
// (or the reset came); the circuit's angle goes on and wraps; a cart in unload mode picks nothing up.
TEST(MinecartStep, PassingTheSpotSwitchesOnUnloadModeOnceAWay) {
    CartWorld world;
    world.load = {1};
    MinecartState cart;
    cart.currentSize = 1;
    const MinecartTuning tuning = Tuning(4);
    world.distance = 0.4f;
    MinecartRules::Step(cart, tuning, world, 0.1f);
    EXPECT_TRUE(cart.moevToUnload);
    EXPECT_FALSE(cart.canUnload);
    EXPECT_EQ(world.resetDelay, MinecartTuning::kResetLoadDelay);
    EXPECT_EQ(world.pickUps, 0);

    cart.moevToUnload = false;
    world.resetDelay = 0;
    world.stackHasRoom = false;  // it goes round with its load
    MinecartRules::Step(cart, tuning, world, 0.1f);
    EXPECT_FALSE(cart.moevToUnload) << "not again without leaving";
    world.distance = 1.01f;
    MinecartRules::Step(cart, tuning, world, 0.1f);
    EXPECT_TRUE(cart.canUnload);
    world.distance = 0.4f;
    MinecartRules::Step(cart, tuning, world, 0.1f);
    EXPECT_TRUE(cart.moevToUnload);
    EXPECT_EQ(world.pickUps, 0) << "a full stack takes nothing more";

    cart.angle = MinecartTuning::kAngleWrap - 0.05f;
    world.distance = 5;
    MinecartRules::Step(cart, tuning, world, 0.1f);
    EXPECT_EQ(cart.angle, 0.0f);
}

TEST(MinecartStep, APieceIsTakenWhileItFits) {
    struct Case {
        int size, capacity, piece;
        MinecartRules::Offered offered;
        int after;
        bool unloadMode;
    };
    const Case cases[] = {
        {0, 4, 3, MinecartRules::Offered::Taken, 3, false},
        {1, 4, 3, MinecartRules::Offered::Taken, 4, false},
        {2, 4, 3, MinecartRules::Offered::TooBig, 2, false},
        {4, 4, 1, MinecartRules::Offered::Full, 4, true},
        {5, 4, 1, MinecartRules::Offered::Full, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " of " << c.capacity << ", offered " << c.piece);
        MinecartState cart;
        cart.currentSize = c.size;
        EXPECT_EQ(MinecartRules::Offer(cart, Tuning(c.capacity), c.piece), c.offered);
        EXPECT_EQ(cart.currentSize, c.after);
        EXPECT_EQ(cart.moevToUnload, c.unloadMode);
    }
}

// A load is thrown a piece a step, the unload time over its count, counted from the turn-in frame: a frame
// as long as several steps lands several pieces, and a step's fractions are carried from frame to frame
// (seven steps of 1/7 s at 0.1 s frames: one frame in two lands one, the carry a second). Once empty the
// cart drives on with unload mode off.
TEST(MinecartStep, ALoadLandsOverTheUnloadTime) {
    struct Case {
        int pieces;
        float dt;
        int frames;  // the turn-in and the unload
    };
    const Case cases[] = {{4, 1.0f / 60, 60}, {3, 1.0f / 60, 60}, {7, 0.1f, 12}, {1, 0.25f, 4}, {5, 1.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces at dt " << c.dt);
        CartWorld world;
        world.load.assign(static_cast<std::size_t>(c.pieces), 1);
        world.distance = 0.2f;
        MinecartState cart;
        cart.moevToUnload = true;
        cart.currentSize = c.pieces;
        const MinecartTuning tuning = Tuning(8);
        int frames = 0;
        do {
            MinecartRules::Step(cart, tuning, world, c.dt);
            ++frames;
        } while (cart.currentState == TrolleyState::UNLOAD || frames == 1);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(world.stacked, c.pieces);
        EXPECT_EQ(world.throws, c.pieces);
        EXPECT_EQ(cart.currentSize, 0);
        EXPECT_FALSE(cart.moevToUnload);
        EXPECT_FALSE(cart.canUnload);
    }
}

// A load whose count went below the thrown piece's size lets the piece go and drives on empty.
TEST(MinecartStep, AMiscountedLoadIsDroppedNotCountedBelowZero) {
    CartWorld world;
    world.load = {3};
    world.distance = 0.2f;
    MinecartState cart;
    cart.moevToUnload = true;
    cart.currentSize = 2;
    for (int i = 0; i < 120 && world.drops == 0; ++i) MinecartRules::Step(cart, Tuning(4), world, 1.0f / 60);
    EXPECT_EQ(world.drops, 1);
    EXPECT_EQ(world.stacked, 0);
    EXPECT_EQ(cart.currentSize, 0);
    EXPECT_EQ(cart.currentState, TrolleyState::MOVETOTARGET);
}
