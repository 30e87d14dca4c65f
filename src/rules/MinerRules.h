#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "economy/PieceLimits.h"
#include "economy/ResourceInMergeLevels.h"
#include "engine/math/Vector3.h"
#include "rules/MinerTuning.h"
#include "rules/MinerWork.h"
#include "rules/MinerWorld.h"

// The crew's work, one frame of one miner at a time: it claims a cell, walks beside it, swings at it until
// it breaks, each hit at the swing's hit fraction throwing the pieces of the miner's level, and waits at
// the hit while the mine holds its play cap of loose pieces. The scene's miners and the offline
// fast-forward step the same rules against their own worlds.
class MinerRules {
  public:
    // One frame of `dt` seconds. A run to a merge is the roster's, not stepped here. Inline, with its
    // parts: the fast-forward steps every miner every frame against a world the compiler can see.
    static void Step(MinerWork& work, const MinerTuning& tuning, float dt, MinerWorld& world) {
        switch (work.currentState) {
            case MinerState::SEARCH:
                Search(work, world);
                return;
            case MinerState::MOVETOCELL:
                // Read every frame: a tap boost shortens the rest of the walk at once.
                work.movementTime = tuning.moveTime;
                work.elapsedTime += dt;
                if (work.elapsedTime >= work.movementTime) {
                    work.elapsedTime = 0.0f;
                    work.isAttackCell = true;
                    work.currentState = MinerState::DIG;
                }
                return;
            case MinerState::DIG:
                work.diggingTime = tuning.diggingTime;
                work.elapsedTime += dt;
                // The hit and the end of the swing are checked in this order, so one long frame can do both.
                if (work.isAttackCell && work.elapsedTime >= work.diggingTime * MinerTuning::kHitFraction &&
                    !Hit(work, world)) {
                    return;
                }
                if (work.elapsedTime >= work.diggingTime) EndSwing(work, world);
                return;
            default:
                return;
        }
    }

    // The pieces one hit of a miner of `level` throws.
    static ResourceInMergeLevels PiecesOfHit(const std::vector<ResourceInMergeLevels>& piecesPerHit,
                                             int level);
    // Calls `throwPiece(kind)` for each of `pieces` in the order they fly: the first kind's (0), then the
    // second's, then the third's.
    template <class ThrowPiece>
    static void ForEachPiece(const ResourceInMergeLevels& pieces, ThrowPiece&& throwPiece) {
        for (int i = 0; i < pieces.firstResourcesCount; ++i) throwPiece(0);
        for (int i = 0; i < pieces.secondResourcesCount; ++i) throwPiece(1);
        for (int i = 0; i < pieces.thirdResourcesCount; ++i) throwPiece(2);
    }

    // The cell a miner looking for work claims: the nearest free one, the first of equally near ones; -1
    // when none of the `count` cells is free. `isFree(i)` and `distance(i)` (from the miner) tell of cell i.
    template <class IsFree, class DistanceTo>
    static int NearestFreeCell(std::size_t count, IsFree&& isFree, DistanceTo&& distance) {
        int nearest = -1;
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < count; ++i) {
            if (!isFree(i)) continue;
            const float d = distance(i);
            if (d < best) {
                best = d;
                nearest = static_cast<int>(i);
            }
        }
        return nearest;
    }

    // Where a miner at `own` stands to dig the cell at `cell`, across the ground (x and z; y is the cell's):
    // a unit short of it on each axis, on the side the miner comes from; one standing on the cell itself
    // steps beside it, into the grid.
    static engine::Vector3 StandPoint(engine::Vector3 own, engine::Vector3 cell);

  private:
    // The search: a cell is claimed and the walk starts.
    static void Search(MinerWork& work, MinerWorld& world);
    // The swing's hit is due: false while a full mine holds it back.
    static bool Hit(MinerWork& work, MinerWorld& world);
    // The swing's time is up: the next swing, or the cell breaks.
    static void EndSwing(MinerWork& work, MinerWorld& world);
};

inline void MinerRules::Search(MinerWork& work, MinerWorld& world) {
    // Every way into the search leaves the clock at 0.
    world.ClaimCell();
    work.currentState = MinerState::MOVETOCELL;
}

inline bool MinerRules::Hit(MinerWork& work, MinerWorld& world) {
    // A mine full of loose pieces: the swing waits at the hit until the minecart has made room.
    if (world.LoosePieces() >= PieceLimits::kLoosePlayCap) {
        work.elapsedTime = work.diggingTime * MinerTuning::kHitFraction;
        return false;
    }
    work.isAttackCell = false;
    world.HitCell(work.power);
    ForEachPiece(PiecesOfHit(world.PiecesPerHit(), work.level), [&](int kind) { world.ThrowPiece(kind); });
    world.HitThrown();
    return true;
}

inline void MinerRules::EndSwing(MinerWork& work, MinerWorld& world) {
    work.isAttackCell = true;
    work.elapsedTime = 0.0f;  // the time past the swing's end is dropped
    if (world.CellHP() > 0) {
        world.NextSwing();
    } else {
        world.BreakCell();
        work.currentState = MinerState::SEARCH;
    }
}
