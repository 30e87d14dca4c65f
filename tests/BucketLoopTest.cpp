/*
 * Drives the conveyor's bucket loop frame by frame: how it is laid out from its corners, when it
 * stops to load, how pieces are paid and stacked, and how buckets are emptied. A stop begins when
 * a bucket with room passes the loading height on its way up while a piece lies on the stack;
 * pieces then fly into it one by one, and the loop moves on when the bucket is full, the next
 * piece does not fit or the stack is empty. LoopPerimeter sets the corners before the first frame,
 * while BucketLoop starts from a running loop and places buckets by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/VectorExtension.h"
#include "support/PrintedName.h"
#include "support/TransportWorld.h"

namespace {

using engine::Vector3;

struct PerimeterCase {
    float height;  // of the front column
    int buckets;
    // This is the fraction of the perimeter: height 4.1 gives 2 * 4.1 + 2 = 10.2, hence 11 buckets
    // and a raise of 0.2; height 4 gives exactly 10 and no raise.
    float raise;  // of the top corner
};

// How the test log names the case.
void PrintTo(const PerimeterCase& c, std::ostream* os) {
    *os << "height " << c.height << ", " << c.buckets << " buckets, top raised " << c.raise;
}

class LoopPerimeter : public TransportWorld, public ::testing::WithParamInterface<PerimeterCase> {};

TEST_P(LoopPerimeter, OneBucketPerSpacingRoundedUpAndTheFractionRaisesTheTop) {
    // Built without starting, so that the corners can still be moved before Frame() lays the
    // buckets out from them.
    Build(/*start=*/false);
    Conveyor& c = conveyor();
    // A loop 1 deep at exact heights: P = 2 height + 2.
    c.positionsParent->SetPosition(Vector3::zero());
    c.coneyorDownPosition->SetLocalPosition({1.3f, 1, -3});
    c.coneyorDownBackPosition->SetLocalPosition({1.3f, 1, -4});
    c.coneyorUpPosition->SetLocalPosition({1.3f, 1 + GetParam().height, -3});
    c.coneyorUpBackPosition->SetLocalPosition({1.3f, 1 + GetParam().height, -4});
    c.unloadPosition->SetLocalPosition({1.3f, 2, -3});
    Frame();
    ASSERT_EQ(c.buckets.size(), static_cast<std::size_t>(GetParam().buckets));
    // The bottom corner sits at y = 1, which is why 1 is added to the height.
    EXPECT_NEAR(c.coneyorUpPosition->position().y, 1 + GetParam().height + GetParam().raise, 1e-5f);
    // Both upper corners have to rise by the same amount, or the top run would slope.
    EXPECT_EQ(c.coneyorUpBackPosition->position().y, c.coneyorUpPosition->position().y);
    EXPECT_EQ(c.coneyorUpBackPosition->position().z, -4);
    // A vertical chain on the front column, 1 apart from 12.5 above the bottom corner, heading up and one
    // frame's step on; those that started at or above the top corner went round it at once.
    for (std::size_t i = 0; i < c.buckets.size(); ++i) {
        const ConveyorBucket& bucket = *c.buckets[i];
        EXPECT_EQ(bucket.transform().parent(), c.positionsParent);
        EXPECT_EQ(bucket.capacity, 2);
        // Bucket i starts at 13.5 - i. With height 4.1 the top is at 5.3, so buckets 0 to 8 (13.5
        // down to 5.5) are already on the top run and only 9 and 10 still climb; with height 13
        // the top is at 14 and the whole chain climbs.
        if (13.5f - static_cast<float>(i) >= c.coneyorUpPosition->position().y) {
            EXPECT_EQ(bucket.bucketDirection, -bucket.transform().forward()) << i;
            continue;
        }
        const Vector3 p = bucket.transform().position();
        EXPECT_EQ(p.z, -3.0f);
        EXPECT_NEAR(p.y, 13.5f - static_cast<float>(i) + c.bucketsMoveSpeed / 60, 1e-4f) << i;
        EXPECT_EQ(bucket.bucketDirection, Vector3::up());
    }
}

INSTANTIATE_TEST_SUITE_P(Perimeters, LoopPerimeter,
                         ::testing::Values(PerimeterCase{4.1f, 11, 0.2f}, PerimeterCase{4, 10, 0},
                                           PerimeterCase{13, 28, 0}),
                         PrintedName());

class BucketLoop : public TransportWorld {
  protected:
    void SetUp() override {
        TransportWorld::SetUp();
        Build();
    }
    float LoadingHeight() { return Conveyor::UnloadPosition().y; }
    // A bucket on the front column at a height, heading up.
    void OnFrontColumn(ConveyorBucket& bucket, float y) {
        bucket.transform().SetPosition(
            {transport_scene::kLoopX, y, conveyor().coneyorDownPosition->position().z});
        // Position and direction go together: a bucket at the loading height is loaded only if it
        // is also heading up.
        bucket.bucketDirection = bucket.transform().up();
    }
    ConveyorBucket& Bucket(int i) { return *conveyor().buckets[static_cast<std::size_t>(i)]; }
    // The loop with only these buckets listed, parked far below the loading height.
    void KeepBuckets(std::size_t count) {
        // The count must not exceed the buckets present, because resize would add empty entries
        // that the loop below dereferences.
        conveyor().buckets.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            OnFrontColumn(*conveyor().buckets[i], LoadingHeight() - 3 - static_cast<float>(i));
    }
};

TEST_F(BucketLoop, TheBucketThatStartsAStopAndTheOnesAfterItStandWhileTheOnesBeforeMove) {
    KeepBuckets(4);
    // Slightly above the loading height but still inside the window, so this bucket, third in the
    // list, starts the stop.
    OnFrontColumn(Bucket(2), LoadingHeight() + 0.05f);
    StackedPiece();
    std::vector<float> before;
    for (int i = 0; i < 4; ++i) before.push_back(Bucket(i).transform().position().y);
    Frame();
    EXPECT_TRUE(conveyor().isStatic);
    EXPECT_EQ(conveyor().loadBucket, &Bucket(2));
    const float step = conveyor().bucketsMoveSpeed / 60;
    // Buckets are handled in list order: 0 and 1 had taken their step before bucket 2 began the
    // stop, and 3 had not had its turn yet.
    EXPECT_NEAR(Bucket(0).transform().position().y, before[0] + step, 1e-5f);
    EXPECT_NEAR(Bucket(1).transform().position().y, before[1] + step, 1e-5f);
    EXPECT_EQ(Bucket(2).transform().position().y, before[2]);
    EXPECT_EQ(Bucket(3).transform().position().y, before[3]);
    Frame();
    EXPECT_NEAR(Bucket(0).transform().position().y, before[0] + step, 1e-5f) << "nothing moves while loading";
}

TEST_F(BucketLoop, OnlyABucketWithRoomHeadingUpInsideTheWindowIsLoaded) {
    KeepBuckets(1);
    ConveyorBucket& bucket = Bucket(0);
    // A piece waits throughout the test, so when no stop begins the cause is the bucket and not an
    // empty stack.
    StackedPiece();
    // Going down the back column at the loading height.
    bucket.transform().SetPosition({transport_scene::kLoopX, LoadingHeight(), transport_scene::kLoopBackZ});
    bucket.bucketDirection = -bucket.transform().up();
    Frame();
    EXPECT_FALSE(conveyor().isStatic);
    // Full, on the front column.
    OnFrontColumn(bucket, LoadingHeight());
    bucket.currentSize = bucket.capacity;
    Frame();
    EXPECT_FALSE(conveyor().isStatic);
    // Crossing the whole window in one frame: 0.3 at a speed of 5.
    bucket.currentSize = 0;
    // From 0.15 below, the step of 5 * 0.06 = 0.3 ends 0.15 above, so the bucket is outside the
    // window both before and after the frame.
    OnFrontColumn(bucket, LoadingHeight() - 0.15f);
    Frame(0.06f);
    Frame();
    EXPECT_FALSE(conveyor().isStatic) << "not on this turn";
    // With room, heading up, inside the window.
    OnFrontColumn(bucket, LoadingHeight() - 0.09f);
    Frame();
    EXPECT_TRUE(conveyor().isStatic);
}

TEST_F(BucketLoop, IncomeOnePointFiveOnAPieceOfSizeOnePaysOneAtSeventyPercentOfTheFlight) {
    progress().UpgradeLevel(UpgradeButtonType::INCOME);
    ASSERT_FLOAT_EQ(LevelBalanceManager::IncomeValue(), 1.5f);
    const int before = money();
    Resource& piece = StackedPiece();
    ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
    ConveyorBucket& bucket = *conveyor().loadBucket;
    // The load time is shared out over the capacity: 4 s for 2 places make a flight of 2 s, so
    // payment is due at 1.4 s.
    const float flight = BalanceInspector::Instance().conveyorLoadTime / static_cast<float>(bucket.capacity);
    float paidAt = -1;
    while (conveyor().isStatic) {
        Frame();
        // Keeps the flight time of the first frame that shows the payment, which can be up to one
        // frame of 1/60 s past the 70% mark.
        if (paidAt < 0 && conveyor().paidCount == 1) paidAt = conveyor().elapsedTime;
    }
    EXPECT_GE(paidAt, 0.7f * flight);
    EXPECT_LT(paidAt, 0.7f * flight + 1.0f / 60);
    // The wallet holds whole money, so 1.5 adds 1 while the floating text still shows the
    // unrounded 1.5.
    EXPECT_EQ(money(), before + 1);
    const engine::FloatingText& text = bucket.addResourceFeedback->floatingText;
    EXPECT_EQ(text.text, "+1.5$");
    EXPECT_GE(text.direction.x, -1.5f);
    EXPECT_LE(text.direction.x, 1.5f);
    EXPECT_EQ(text.direction.y, 1.2f) << "only the sideways drift is random";
    EXPECT_EQ(bucket.addResourceFeedback->playCount(), 1);
    EXPECT_EQ(piece.transform().parent(), &bucket.transform());
    EXPECT_EQ(piece.transform().localPosition(), bucket.GetStackPosition()) << "it ends exactly on its slot";
}

TEST_F(BucketLoop, AFirstPieceLoadsWhateverItsSizeAndATopPieceThatDoesNotFitEndsTheStop) {
    struct Case {
        int conveyorLevel;
        std::vector<PoolTag> stack;  // bottom first
        int loaded;
        std::size_t left;
    };
    // Capacity 4 with 3 and 3 on top: the second does not fit, though a 1 lies below it. Capacity 2 with
    // a 3 on top: taken into the empty bucket, past its capacity, and the stop ends.
    const Case cases[] = {{3, {PoolTag::Resource, PoolTag::Resource3, PoolTag::Resource3}, 3, 2},
                          {1, {PoolTag::Resource, PoolTag::Resource3}, 3, 1},
                          {1, {PoolTag::Resource, PoolTag::Resource, PoolTag::Resource}, 2, 1}};
    for (const Case& c : cases) {
        StartOver();
        // Levels start at 1, so level 3 takes two upgrades.
        for (int level = 1; level < c.conveyorLevel; ++level)
            progress().UpgradeLevel(UpgradeButtonType::CONVEYOR);
        for (PoolTag tag : c.stack) StackedPiece(tag);
        ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
        // The reference is taken during the stop, so the checks after it still look at the bucket
        // that was loaded.
        ConveyorBucket& bucket = *conveyor().loadBucket;
        ASSERT_TRUE(RunUntil([&] { return !conveyor().isStatic; }, 10));
        SCOPED_TRACE(c.conveyorLevel);
        EXPECT_EQ(bucket.currentSize, c.loaded);
        EXPECT_EQ(conveyor().droppedResources.size(), c.left);
        // Pieces are counted here, not their sizes: in the first case 3 stacked less 2 left is 1
        // paid, although the bucket holds 3.
        EXPECT_EQ(conveyor().paidCount, static_cast<long long>(c.stack.size() - c.left));
    }
}

TEST_F(BucketLoop, AFrameLongerThanAFlightPaysPlacesAndStartsTheNextPieceInThatFrame) {
    StackedPiece();
    StackedPiece();
    ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
    ConveyorBucket& bucket = *conveyor().loadBucket;
    // A piece joins the bucket's list when its flight begins, not when it lands, so front() is
    // valid as soon as the loop stops.
    Resource& first = *bucket.resources.front();
    const int before = money();
    // One frame passes both the payment at 1.4 s and the landing at 2 s.
    Frame(2.5f);  // a flight lasts 4 / 2 = 2 s
    EXPECT_EQ(conveyor().paidCount, 1);
    EXPECT_EQ(money(), before + 1);
    EXPECT_EQ(first.transform().localPosition(),
              VectorExtension::GetStackPosition(bucket.startStackPosition->localPosition(), 0, 4, 2, 0.2f,
                                                0.2f, 0.2f));
    EXPECT_EQ(bucket.resources.size(), 2u);
    EXPECT_EQ(conveyor().loadResource, bucket.resources.back()) << "the next piece is on its way";
    // The 0.5 s left over from the long frame are not carried into the next flight, which begins
    // at zero.
    EXPECT_EQ(conveyor().elapsedTime, 0);
    Frame(2.5f);
    EXPECT_EQ(conveyor().paidCount, 2) << "each piece is paid exactly once";
    EXPECT_EQ(money(), before + 2);
    // Two pieces of size 1 fill the capacity of 2 and leave the stack empty, so the loop runs
    // again.
    EXPECT_FALSE(conveyor().isStatic);
}

TEST_F(BucketLoop, TheDeskLabelShowsTheLoadAndFallsBackToTheFirstBucketsCapacity) {
    StackedPiece();
    ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
    // The piece counts towards the load from the start of its flight.
    EXPECT_EQ(conveyor().deskText->text(), "1/2");
    // A condition that is never true simply lets the time pass. The two waits of 0.45 s and 0.1 s
    // fall on either side of the 0.5 s at which the label changes.
    RunUntil([] { return false; }, 0.45f);
    EXPECT_EQ(conveyor().deskText->text(), "1/2");
    RunUntil([] { return false; }, 0.1f);
    EXPECT_EQ(conveyor().deskText->text(), "0/2") << "0.5 s after the flight began, even during it";
}

TEST_F(BucketLoop, AtTheTopFrontCornerABucketIsEmptiedBackIntoThePools) {
    StackedPiece();
    ASSERT_TRUE(RunUntil([&] { return conveyor().isStatic; }, 2));
    ConveyorBucket& bucket = *conveyor().loadBucket;
    // Taken before the bucket is emptied, since its list no longer leads to the piece afterwards.
    Resource& piece = *bucket.resources.front();
    // The limit of 10 s has to cover the rest of the loading stop as well as the climb to the top
    // corner.
    ASSERT_TRUE(RunUntil([&] { return bucket.resources.empty(); }, 10));
    EXPECT_EQ(bucket.currentSize, 0);
    EXPECT_FALSE(piece.gameObject().activeSelf()) << "back in its pool";
    EXPECT_EQ(bucket.bucketDirection, -bucket.transform().forward()) << "now along the top";
    EXPECT_NEAR(bucket.transform().position().y, conveyor().coneyorUpPosition->position().y, 1e-4f);
}

}  // namespace
