#pragma once

#include "core/PoolTag.h"

// One saved resource piece: its world position and kind. Names are part of the save format.
struct MineResourceData {
    float x = 0;
    float y = 0;
    float z = 0;
    ::PoolTag PoolTag = ::PoolTag::Resource;

    bool operator==(const MineResourceData&) const = default;
};
