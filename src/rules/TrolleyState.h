#pragma once

#include <cstdint>

// The minecart's state. Only MOVETOTARGET and UNLOAD are used.
enum class TrolleyState : std::int32_t {
    SEARCH = 0,
    MOVETOTARGET = 1,
    COLLECT = 2,
    UNLOAD = 3,
};
