/*
 * Gives a pool tag its name for log messages, using the tag's number as an index into a table.
 */
#include "core/PoolTag.h"

#include <array>
#include <string_view>

namespace {
// The order must follow the enum's numbers: Rail is 2, so its name sits at index 2.
constexpr std::array<std::string_view, 20> kNames = {
    "Resource",    "MineCell",    "Rail",        "Bucket",      "Grass",     "Dirt",          "Stone",
    "Coal",        "DirtBack",    "StoneBack",   "CoalBack",    "Transform", "DestroyedCell", "RoundedCell",
    "Foreground1", "Foreground2", "Background1", "Background2", "Resource2", "Resource3",
};
}  // namespace

std::string PoolTagName(PoolTag tag) {
    auto value = static_cast<std::int32_t>(tag);
    if (value >= 0 && value < static_cast<std::int32_t>(kNames.size())) {
        return std::string(kNames[static_cast<std::size_t>(value)]);
    }
    return std::to_string(value);
}
