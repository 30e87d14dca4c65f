#pragma once

#include <cstdint>

// How many pieces of each resource kind one hit drops, for one merge level.
struct ResourceInMergeLevels {
    std::int32_t firstResourcesCount = 0;
    std::int32_t secondResourcesCount = 0;
    std::int32_t thirdResourcesCount = 0;

    bool operator==(const ResourceInMergeLevels&) const = default;
};
