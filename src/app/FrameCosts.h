#pragma once

#include <array>
#include <cstdint>

// The cost of every frame of a run in a fixed histogram: mean, percentiles and worst at any length of run,
// in memory that never grows and with nothing allocated per frame. Costs are in nanoseconds; below 128 ns
// each value has a bucket of its own, above that a bucket spans 1/64 of its value, so a percentile is
// within 1.6% (above) of the frame it names. The mean and the worst are exact.
class FrameCosts {
  public:
    // Counts one frame; true when it is the most costly so far (the first frame is).
    bool Add(std::int64_t nanoseconds);

    long long count() const { return count_; }
    double meanNanoseconds() const;
    std::int64_t worstNanoseconds() const { return worst_; }
    // The cost that `percent` percent of the frames stay within (1 to 100; 100 is the worst): the smallest
    // bucket holding the ceil(percent * count / 100)-th cheapest frame, given by its top, and never above
    // the worst. 0 for a run of no frames.
    std::int64_t PercentileNanoseconds(int percent) const;

    // The bucket of a cost and the top of a bucket (the largest cost it holds).
    static int BucketOf(std::uint64_t nanoseconds);
    static std::uint64_t BucketTop(int bucket);

  private:
    static constexpr int kExactBits = 7;  // costs below 2^7 ns are exact
    static constexpr int kSubBuckets = 1 << (kExactBits - 1);
    static constexpr int kBuckets = (1 << kExactBits) + (64 - kExactBits) * kSubBuckets;

    std::array<std::uint64_t, kBuckets> buckets_{};
    long long count_ = 0;
    std::uint64_t total_ = 0;  // ns: 584 years of frames before it would wrap
    std::int64_t worst_ = 0;
};
