#pragma once

#include <cstdint>
#include <initializer_list>

namespace engine {

// A set of the 32 object layers, one bit per layer: what a ray or a query may hit.
struct LayerMask {
    std::uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t mask) : bits(mask) {}  // NOLINT: a mask is its bits

    static constexpr LayerMask All() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        std::uint32_t mask = 0;
        for (int layer : layers) {
            if (layer >= 0 && layer < 32) mask |= 1u << layer;
        }
        return LayerMask(mask);
    }

    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace engine
