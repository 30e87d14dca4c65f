#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "progress/MineModel.h"

// What an unattended mine does in a stretch of time, without taps or purchases: the crew's walks and
// swings, the pieces' flights, the minecart's circuit, unloads and load limit, and the bucket loop's
// stops and payments, each paced by the game's own timings, in fixed steps as the game runs them. Nothing
// of the scene is built: pieces are counts per floor cell and kind. Once the mine's buffers have settled
// (the loose pieces and the stack no longer grow or shrink) the rest of the time is taken at the rates
// of the settled stretch.
class FastForward {
  public:
    using Bins = std::array<std::array<std::int64_t, MineModel::kPieceKinds>, MineModel::kSpots>;

    // The mine as it stands when the time starts (and as the result leaves it).
    struct Mine {
        bool firstFloorTaken =
            true;  // false in a fresh mine: its top layer is the next floor, dug in one hit
        std::array<bool, MineModel::kFloorCells> floorLeft{};  // the floor's unbroken cells
        Bins loose{};                    // pieces lying on the floor, by spot (MineModel::spots) and kind
        std::vector<std::int8_t> stack;  // kinds, bottom first
        // Restored pieces saved inside standing cells, kinds in save order: out of the cart's reach until
        // each in turn is put back on the floor.
        std::vector<std::int8_t> inCells;
    };

    struct Result {
        long long frames = 0;
        double seconds = 0;
        std::int64_t income = 0;  // money the payments brought (the wallet's cap not applied)
        std::int32_t floorsTaken = 0;
        std::int64_t cellsBroken = 0;
        std::int64_t hits = 0;
        std::int64_t piecesPaid = 0;
        bool extrapolated = false;  // the settled rates took the rest of the time
        Mine mine;                  // the pieces in the cart and in flight go on top of the stack
    };

    // How the time after the mine has settled is taken: at the settled rates, or stepped to the end as
    // the time before (slower; what the rates stand for).
    enum class Tail { AtSettledRates, Stepped };

    static Result Run(const MineModel& model, const Mine& start, double seconds,
                      Tail tail = Tail::AtSettledRates);
    // Frames of a fixed step until an elapsed time summed in floats, as the game sums it, reaches `duration`.
    static int FramesUntil(float duration, float dt);
};
