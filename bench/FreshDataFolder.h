#pragma once

#include <filesystem>

// An empty data folder under the system's temporary folder, made the game's: a benchmark starts from a
// fresh game, never from a save an earlier run left there.
std::filesystem::path UseFreshDataFolder(const char* name);
