#include <gtest/gtest.h>

#include <vector>

#include "rules/ConveyorRules.h"
#include "rules/WalletRules.h"

namespace {
// A loop's world of numbers: the stack is a list of piece sizes (top last), a bucket's fill a count.
class LoopWorld final : public ConveyorWorld {
  public:
    std::vector<int> stack;
    int fill = 0;
    int inFlight = 0;
    std::vector<std::int32_t> paid;
    int landed = 0, done = 0, moves = 0;

    bool StackEmpty() const override { return stack.empty(); }
    int TopSize() const override { return stack.back(); }
    int LoadFill() const override { return fill; }
    void LoadTop() override {
        inFlight = stack.back();
        stack.pop_back();
        fill += inFlight;
    }
    void PoseLoad(float) override {}
    int LoadSize() const override { return inFlight; }
    void Pay(float, std::int32_t income) override { paid.push_back(income); }
    void LoadLanded() override { ++landed; }
    void LoadingDone() override { ++done; }
    void MoveLoop(float) override { ++moves; }
};
}  // namespace

TEST(ConveyorStep, ABucketTakesLoadOnlyAtTheLoadingHeightWithRoom) {
    struct Case {
        const char* name;
        bool stackEmpty;
        int fill, capacity;
        float height;
        bool takes;
    };
    const Case cases[] = {
        {"at the height, empty", false, 0, 4, 0, true},
        {"just within the window below", false, 3, 4, -0.099f, true},
        {"at the window's edge", false, 0, 4, 0.1f, false},
        {"full", false, 4, 4, 0, false},
        {"nothing stacked", true, 0, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConveyorRules::TakesLoad(c.stackEmpty, c.fill, c.capacity, c.height), c.takes);
    }
}

// Each piece flies the load time over the bucket's capacity, is paid once on the way (at the payment
// point, its size times the income value, in whole units), and the next goes in while it fits; a piece
// too big for the room left waits for the next bucket and the loop moves on.
TEST(ConveyorStep, EachPieceIsPaidOnceOnItsFlightAndTheBucketTakesWhatFits) {
    LoopWorld world;
    world.stack = {3, 1, 2};  // the 2 goes first, then the 1; the 3 does not fit in four
    ConveyorTuning tuning;
    tuning.loadTime = 4;
    tuning.capacity = 4;
    tuning.incomeValue = 1.5f;
    ConveyorState loop;
    ConveyorRules::StartLoading(loop, world);
    ASSERT_TRUE(loop.isStatic);
    const float dt = 0.1f;  // a flight of one second: ten frames, paid in the seventh
    std::vector<int> paidAtFrame;
    for (int frame = 1; frame <= 30 && loop.isStatic; ++frame) {
        const std::size_t before = world.paid.size();
        ConveyorRules::Step(loop, tuning, world, dt);
        if (world.paid.size() > before) paidAtFrame.push_back(frame);
    }
    EXPECT_FALSE(loop.isStatic);
    EXPECT_EQ(world.paid, (std::vector<std::int32_t>{3, 1})) << "2 x 1.5 and 1 x 1.5 rounded down";
    EXPECT_EQ(paidAtFrame, (std::vector<int>{7, 17}));
    EXPECT_EQ(world.landed, 2);
    EXPECT_EQ(world.done, 1);
    EXPECT_EQ(world.stack, (std::vector<int>{3}));
    EXPECT_EQ(world.moves, 0) << "the loop stands still while loading";
    ConveyorRules::Step(loop, tuning, world, dt);
    EXPECT_EQ(world.moves, 1);
}

TEST(PaymentValue, APaymentIsTheWholeUnitsOfItsValueWithinTheSavesBalance) {
    struct Case {
        float incomeValue;
        int size;
        std::int32_t income;
    };
    const Case cases[] = {
        {1, 3, 3}, {1.5f, 3, 4}, {0.4f, 2, 0}, {3e9f, 1, 2147483647}, {1e30f, 3, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incomeValue << " x " << c.size);
        EXPECT_EQ(WalletRules::Income(WalletRules::PaymentValue(c.incomeValue, c.size)), c.income);
    }
}
