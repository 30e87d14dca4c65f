#include "app/FrameCosts.h"

#include <algorithm>
#include <bit>

bool FrameCosts::Add(std::int64_t nanoseconds) {
    nanoseconds = std::max<std::int64_t>(nanoseconds, 0);  // a clock never runs back, but be safe
    const auto cost = static_cast<std::uint64_t>(nanoseconds);
    ++buckets_[static_cast<std::size_t>(BucketOf(cost))];
    total_ += cost;
    const bool worst = count_ == 0 || nanoseconds > worst_;
    ++count_;
    if (worst) worst_ = nanoseconds;
    return worst;
}

double FrameCosts::meanNanoseconds() const {
    return count_ == 0 ? 0.0 : static_cast<double>(total_) / static_cast<double>(count_);
}

std::int64_t FrameCosts::PercentileNanoseconds(int percent) const {
    if (count_ == 0) return 0;
    percent = std::clamp(percent, 1, 100);
    // ceil(percent * count / 100) in integers: a double's 0.99 * 100 need not be 99.
    const long long rank = (static_cast<long long>(percent) * count_ + 99) / 100;
    long long seen = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
        seen += static_cast<long long>(buckets_[static_cast<std::size_t>(bucket)]);
        if (seen >= rank)
            return static_cast<std::int64_t>(std::min(BucketTop(bucket), static_cast<std::uint64_t>(worst_)));
    }
    return worst_;
}

int FrameCosts::BucketOf(std::uint64_t nanoseconds) {
    if (nanoseconds < (1u << kExactBits)) return static_cast<int>(nanoseconds);
    // The top kExactBits bits of the cost pick the bucket within its power of two.
    const int shift = std::bit_width(nanoseconds) - kExactBits;
    const auto top = static_cast<int>(nanoseconds >> shift);  // kSubBuckets to 2 * kSubBuckets - 1
    return (1 << kExactBits) + (shift - 1) * kSubBuckets + (top - kSubBuckets);
}

std::uint64_t FrameCosts::BucketTop(int bucket) {
    if (bucket < (1 << kExactBits)) return static_cast<std::uint64_t>(bucket);
    const int above = bucket - (1 << kExactBits);
    const int shift = above / kSubBuckets + 1;
    const auto top = static_cast<std::uint64_t>(above % kSubBuckets + kSubBuckets);
    // The last bucket's top is the largest cost there is.
    if (shift + kExactBits >= 64 && top == 2 * kSubBuckets - 1) return UINT64_MAX;
    return ((top + 1) << shift) - 1;
}
