#pragma once

#include <filesystem>

#include "economy/SaveObject.h"

// A valid save no game writes: a fresh mine whose first floor is taken, with `pieces` loose pieces packed
// together, a third each on a few exact spots of the floor, inside the floor's cells and the layer under
// it, and in random piles over the floor. Built from a fresh game played in `scratch` (emptied first).
SaveObject PackedSave(int pieces, const std::filesystem::path& scratch);
