#pragma once

#include <cstdint>

namespace engine {

// Seedable uniform random numbers (PCG32), identical on every platform for one seed.
class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { InitState(seed); }
    void InitState(std::uint64_t seed);

    std::uint32_t NextUInt();
    // Uniform in [0, 1].
    float value();
    // Uniform float in [min, max].
    float Range(float min, float max);
    // Uniform int in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);

  private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 0;
};

}  // namespace engine
