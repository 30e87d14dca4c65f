#pragma once

#include <cstdint>

namespace nrbf {

enum class ObjectKind : std::uint8_t { Class, Array, String };

// Where a record of a graph lives: an index into its classes, arrays or strings.
struct ObjectHandle {
    ObjectKind kind = ObjectKind::Class;
    std::uint32_t index = 0;
    bool operator==(const ObjectHandle&) const = default;
};

}  // namespace nrbf
