#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "app/FrameCosts.h"
#include "support/AllocationCounter.h"
#include "support/PrintedName.h"

namespace {

struct CostRun {
    const char* name;
    std::vector<std::pair<std::int64_t, int>> frames;  // cost, how many frames of it
    double mean;
    std::int64_t p50, p99, p100;
};

// How the test log names the case.
void PrintTo(const CostRun& c, std::ostream* os) {
    *os << c.name;
}

// Costs below 128 ns have buckets of their own, so these percentiles are exact: they check the rank.
const CostRun kRuns[] = {
    {"one to a hundred", {}, 50.5, 50, 99, 100},
    {"a hundredth of a percent past the 99th", {{10, 1000}, {100, 10}}, 1100.0 / 101, 10, 10, 100},
    {"one slow frame in a hundred", {{10, 99}, {1'000'000, 1}}, (990 + 1e6) / 100, 10, 10, 1'000'000},
    {"one slow frame in ninety-nine", {{10, 98}, {1'000'000, 1}}, (980 + 1e6) / 99, 10, 1'000'000, 1'000'000},
    {"a single frame", {{77, 1}}, 77, 77, 77, 77},
    {"a single slow frame, given as itself",
     {{123'456'789, 1}},
     123'456'789,
     123'456'789,
     123'456'789,
     123'456'789},
};

class FrameCostRuns : public testing::TestWithParam<CostRun> {};

TEST_P(FrameCostRuns, GiveTheMeanThePercentilesAndTheWorst) {
    const CostRun& run = GetParam();
    FrameCosts costs;
    long long frames = 0;
    if (run.frames.empty()) {
        for (int i = 1; i <= 100; ++i, ++frames) costs.Add(i);
    }
    for (const auto& [cost, count] : run.frames) {
        for (int i = 0; i < count; ++i, ++frames) costs.Add(cost);
    }
    EXPECT_EQ(costs.count(), frames);
    EXPECT_DOUBLE_EQ(costs.meanNanoseconds(), run.mean);
    EXPECT_EQ(costs.PercentileNanoseconds(50), run.p50);
    EXPECT_EQ(costs.PercentileNanoseconds(99), run.p99);
    EXPECT_EQ(costs.PercentileNanoseconds(100), run.p100);
    EXPECT_EQ(costs.worstNanoseconds(), run.p100);
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameCostRuns, testing::ValuesIn(kRuns), PrintedName());

// Every cost falls in a bucket whose top is at or above it and less than 1/64 above it, and the buckets
// follow one another without a gap: a percentile never reads below the frame it names, nor far above it.
TEST(FrameCostBuckets, HoldEveryCostWithinAFractionOfItself) {
    std::vector<std::uint64_t> costs;
    for (int bit = 0; bit < 63; ++bit) {
        const std::uint64_t power = std::uint64_t{1} << bit;
        for (std::uint64_t near : {power - 1, power, power + 1, power + power / 3}) costs.push_back(near);
    }
    costs.push_back(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    for (std::uint64_t cost : costs) {
        const int bucket = FrameCosts::BucketOf(cost);
        const std::uint64_t top = FrameCosts::BucketTop(bucket);
        EXPECT_GE(top, cost) << cost;
        EXPECT_LE(top - cost, cost / 64) << cost;
        if (bucket > 0) {
            EXPECT_LT(FrameCosts::BucketTop(bucket - 1), cost) << cost;
        }
        EXPECT_EQ(FrameCosts::BucketOf(top), bucket) << cost;
    }
}

TEST(FrameCostPercentiles, StayWithinTheirBucketOfTheTrueValue) {
    FrameCosts costs;
    // 1 ms to 1 s in steps of 1 ms, shuffled by a stride so that the order of arrival does not matter.
    for (int i = 0; i < 1000; ++i) costs.Add(std::int64_t{1'000'000} * (1 + (i * 7919) % 1000));
    const std::int64_t p99 = costs.PercentileNanoseconds(99);
    EXPECT_GE(p99, 990'000'000);
    EXPECT_LE(p99, 990'000'000 + 990'000'000 / 64);
    EXPECT_EQ(costs.worstNanoseconds(), 1'000'000'000);
    EXPECT_DOUBLE_EQ(costs.meanNanoseconds(), 500.5e6);
}

TEST(FrameCostPercentiles, AreZeroForARunOfNoFrames) {
    const FrameCosts costs;
    EXPECT_EQ(costs.count(), 0);
    EXPECT_EQ(costs.meanNanoseconds(), 0.0);
    EXPECT_EQ(costs.PercentileNanoseconds(99), 0);
    EXPECT_EQ(costs.worstNanoseconds(), 0);
}

TEST(FrameCostWorst, IsToldOnlyWhenAFrameCostsMoreThanAnyBefore) {
    FrameCosts costs;
    const std::int64_t frames[] = {50, 40, 50, 60, 10, 61};
    const bool worst[] = {true, false, false, true, false, true};
    for (std::size_t i = 0; i < std::size(frames); ++i) EXPECT_EQ(costs.Add(frames[i]), worst[i]) << i;
}

// A run of days counts its frames in the same memory as a run of seconds.
TEST(FrameCostCounting, AllocatesNothing) {
    FrameCosts costs;
    AllocationCounter counter;
    for (std::int64_t i = 0; i < 200'000; ++i) costs.Add((i * 104729) % 50'000'000);
    costs.PercentileNanoseconds(99);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(costs.count(), 200'000);
}

}  // namespace
