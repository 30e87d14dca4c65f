#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The entry of a balance table for an upgrade level (from 1): entry level - 1, or the nearest entry for a
// level outside the table; `empty` for an empty table.
template <class T>
T TableLookup(const std::vector<T>& table, int level, T empty) {
    if (table.empty()) return empty;
    const auto last = static_cast<int>(table.size()) - 1;
    const int index = level <= 1 ? 0 : std::min(level - 1, last);
    return table[static_cast<std::size_t>(index)];
}
