#pragma once

#include <cstddef>

// How many pieces a mine holds at most. Play stays under the caps: the miners wait before a hit while the
// mine holds kLoosePlayCap loose pieces, and the minecart waits to unload while the stack holds
// kStackPlayCap. A save stays under the limits, which leave room for what a frame can add past a cap (six
// miners' hits, a full minecart unloading, the pieces in flight); a save beyond them is refused as any
// unreadable one is.
struct PieceLimits {
    static constexpr std::size_t kLoosePlayCap = 1000;
    static constexpr std::size_t kStackPlayCap = 1000;
    static constexpr std::size_t kMaxLoose = 25000;
    static constexpr std::size_t kMaxStacked = 2000;
};
