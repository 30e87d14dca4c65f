#pragma once

// A save as plain text, the common language of our codec and the reference-serializer test peer
// (tests/interop/SavePeer.cs). Both sides print the same values as the same text, so two saves hold equal
// values exactly when their dumps are equal, floats bit for bit.
//
// One item per line, every line ends in '\n' (the last one too), words are separated by one space:
//
//   SaveObject
//   Money <int>
//   Level <int>
//   levels <count>
//   <count> level records, each:
//     LevelData
//     mergeLevel <int>
//     incomeLevel <int>
//     addMinerLevel <int>
//     trolleyLevel <int>
//     conveyorLevel <int>
//     minersCount <int>
//     mineIndex <int>
//     miners <count>
//     MinerData <level>                        one line per miner
//     currentY <float>
//     currentBackgroundY <float>
//     foregroundY <float>
//     backgroundY <float>
//     conveyorRailsPosition <float>
//     conveyorBucketsPosition <float>
//     conveyorCheckPositionsY <float>
//     cameraPositionY <float>
//     remainingCellsOnFloor <int>
//     cells <count>
//     MineCellData <x> <y> <z> <tag>           one line per cell
//     dropedResources <count>
//     MineResourceData <x> <y> <z> <tag>       one line per piece
//     stackResources <count>
//     MineResourceData <x> <y> <z> <tag>
//   end
//
// <int> and <tag> (the PoolTag value) are decimal Int32, "-" for negatives. <float> is the IEEE single bit
// pattern as 8 hex digits, lowercase when written (3f800000 is 1.0), so -0.0 and NaN payloads survive.
// <count> is an array's length or a list's element count (not its capacity). Fields come in declaration
// order, which is also the order in the save file.
//
// The peer writes "null" for an absent array or list (in place of its count) or element (the whole line).
// Our records cannot be null, so ParseSaveDump refuses such a dump.

#include <optional>
#include <string>
#include <string_view>

#include "economy/SaveObject.h"

std::string DumpSave(const SaveObject& save);

// Reads exactly the text DumpSave writes (hex digits in either case); anything else gives nothing.
std::optional<SaveObject> ParseSaveDump(std::string_view text);
