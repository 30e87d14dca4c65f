#pragma once

#include <cstdint>
#include <initializer_list>

namespace engine {

// A set of the 32 object layers, one bit per layer, as physics queries and collision groups take it.
// The layers' names belong to the game (src/scene/), not to the engine.
struct LayerMask {
    std::uint32_t value = 0;

    static constexpr int kLayerCount = 32;

    static constexpr LayerMask Nothing() { return {}; }
    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    // The mask of the given layer numbers; numbers outside 0..31 are left out.
    static constexpr LayerMask FromLayers(std::initializer_list<int> layers) {
        LayerMask mask;
        for (int layer : layers) mask = mask.With(layer);
        return mask;
    }

    constexpr bool Contains(int layer) const {
        return IsValid(layer) && (value & (1u << static_cast<unsigned>(layer))) != 0;
    }
    constexpr LayerMask With(int layer) const {
        return IsValid(layer) ? LayerMask{value | (1u << static_cast<unsigned>(layer))} : *this;
    }
    constexpr LayerMask Without(int layer) const {
        return IsValid(layer) ? LayerMask{value & ~(1u << static_cast<unsigned>(layer))} : *this;
    }
    static constexpr bool IsValid(int layer) { return layer >= 0 && layer < kLayerCount; }

    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return {a.value | b.value}; }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return {a.value & b.value}; }
    friend constexpr LayerMask operator~(LayerMask a) { return {~a.value}; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace engine
