#include "core/VectorExtension.h"

#include <cstdint>

engine::Vector3 VectorExtension::GetStackPosition(engine::Vector3 value, int itemsCount, int x, int z,
                                                  float xMultipler, float yMutltipler, float zMultiplier) {
    if (x <= 0 || z <= 0) return value;
    // 64-bit so that x * z cannot overflow; every pile the game builds gives the same numbers as 32-bit.
    const std::int64_t n = itemsCount;
    const std::int64_t perLayer = static_cast<std::int64_t>(x) * z;
    const auto column = static_cast<int>(n % x);
    const auto layer = static_cast<int>(n / perLayer);
    auto row = static_cast<int>(n / x - static_cast<std::int64_t>(layer) * z);
    float dx = static_cast<float>(column) * xMultipler;
    if (dx >= static_cast<float>(x) * xMultipler) {
        dx = 0;
        row = row + 1;
    }
    return {value.x + dx, value.y + static_cast<float>(layer) * yMutltipler,
            value.z + static_cast<float>(row) * zMultiplier};
}
