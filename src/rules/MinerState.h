#pragma once

#include <cstdint>

// What a miner is doing. Only SEARCH, DIG, MOVETOCELL and RUNTOMERGE are ever entered; the others keep
// their numbers.
enum class MinerState : std::int32_t {
    SEARCH = 0,  // looking for a cell: lasts one frame; every miner starts here
    DIG = 1,
    MOVETOCELL = 2,
    MOVETORESOURCE = 3,
    COLLECTRESOURCE = 4,
    MOVETOCONVEYOR = 5,
    UNLOADRESOURCE = 6,
    RUNTOMERGE = 7,
};
