#pragma once

#include <cstddef>

// How many cells one mine's record holds at most. A save keeps only the cells still standing, never the
// dug ones, so its count does not grow with depth: play keeps the floor (25) and fewer than 750 waiting
// cells topped up by a batch of 500, 1,274 at most in a mine of any depth, and the G key (a development
// shortcut) stops at 25,000 waiting. The limit is over four times the most a game can hold, and a deep
// mine of 100,000 waiting cells (the start-up benchmark's) is within it; at it, six such mines start within
// half a second and 300 MB. A record beyond it is refused as any unreadable save is, at its count.
struct CellLimits {
    static constexpr std::size_t kPlayKeepsAtMost = 1274;
    static constexpr std::size_t kMaxCells = 110000;
};
