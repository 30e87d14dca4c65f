#pragma once

#include "core/PoolTag.h"

// One saved cell: its position relative to the cells' parent and its kind. Names are part of the save format.
struct MineCellData {
    float x = 0;
    float y = 0;
    float z = 0;
    ::PoolTag PoolTag = ::PoolTag::Resource;

    bool operator==(const MineCellData&) const = default;
};
