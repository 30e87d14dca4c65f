#pragma once

#include <string>

namespace render {

// The per-user writable folder for this game (SDL's preferences folder), without a trailing "/".
// Empty when the platform cannot give one.
std::string UserDataFolder();

}  // namespace render
