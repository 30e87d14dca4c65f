#pragma once

#include <cstdint>
#include <limits>

// A price that marks an upgrade as not buyable now; the buttons show "MAX" for it.
inline constexpr std::int32_t kUnavailablePrice = std::numeric_limits<std::int32_t>::min();
