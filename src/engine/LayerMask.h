#pragma once

#include <cstdint>

namespace engine {

// A set of the 32 object layers, one bit per layer: what a physics ray may hit.
struct LayerMask {
    std::uint32_t value = 0;
};

}  // namespace engine
