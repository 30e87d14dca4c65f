#pragma once

#include <cstring>

namespace nrbf {

// std::bit_cast, which an older libc++ (emscripten's) lacks.
template <typename To, typename From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace nrbf
