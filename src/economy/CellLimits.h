#pragma once

#include <cstddef>

// How many cells one mine's record holds at most. A save keeps only the cells still standing, never the
// dug ones, so its count does not grow with depth: play keeps the floor (25) and fewer than 750 waiting
// cells topped up by a batch of 500, 1,274 at most in a mine of any depth. Only the G key (a development
// shortcut: 500 cells a press) adds more, and it stops at this limit. The limit is 86 times what play
// keeps; at it, six such mines start within half a second and 300 MB. A record beyond it is refused as
// any unreadable save is, before anything is allocated for its cells.
struct CellLimits {
    static constexpr std::size_t kPlayKeepsAtMost = 1274;
    static constexpr std::size_t kMaxCells = 110000;
};
