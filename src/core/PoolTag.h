#pragma once

#include <cstdint>
#include <string>

// The kind of a pooled object. The numbers are stored in save files: never renumber.
enum class PoolTag : std::int32_t {
    Resource = 0,
    MineCell = 1,
    Rail = 2,
    Bucket = 3,
    Grass = 4,
    Dirt = 5,
    Stone = 6,
    Coal = 7,
    DirtBack = 8,
    StoneBack = 9,
    CoalBack = 10,
    Transform = 11,
    DestroyedCell = 12,
    RoundedCell = 13,
    Foreground1 = 14,
    Foreground2 = 15,
    Background1 = 16,
    Background2 = 17,
    Resource2 = 18,
    Resource3 = 19,
};

// The enumeration name as the log prints it; a value outside the table prints as its number.
std::string PoolTagName(PoolTag tag);
