#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/BoxRecord.h"
#include "engine/physics/PhysicsTuning.h"
#include "engine/physics/SpatialGrid.h"

// The world's records by id, and the two grids every enabled box is in, simulated or not, so that rays and
// "what is near" see all of them. The other parts of the world share it; it knows nothing of Bullet.
namespace engine::physics_detail {

struct RecordTable {
    std::vector<Entry> entries;
    std::vector<Watch> watch;  // by entry id
    std::vector<int> freeEntries;
    // Work lists for one call at a time: whoever fills one reads it before calling anything that may
    // fill it again.
    std::vector<int> found;  // a query's result
    std::vector<int> scratch;
    // Kinematic boxes the game moved (or changed) since the step's gathering last looked.
    std::vector<int> movedKinematic;
    std::vector<int> polled;      // the boxes on transforms that moved, for the step's poll
    std::uint32_t pollRound = 0;  // counts the polls, so that a box is collected once in each
    int watchedCount = 0;         // boxes in the grids
    SpatialGrid fineGrid{kFineCell};
    SpatialGrid coarseGrid{kCoarseCell};
    // Kinematic boxes, apart from the others: what a moved one could push is found without walking the
    // kinematic boxes moving with it (a cart's load).
    SpatialGrid kinematicGrid{kFineCell};
    std::uint32_t step = 0;  // wraps after two years of steps; only differences are used

    // Room for `capacity` boxes in the records, the grids and the work lists.
    void Reserve(std::size_t capacity);

    SpatialGrid& GridOf(const Entry& e) {
        return e.grid == GridKind::Fine ? fineGrid : e.grid == GridKind::Coarse ? coarseGrid : kinematicGrid;
    }

    void Query(const Aabb& box, std::vector<int>& out) {
        QueryUnlessKinematic(box, out);
        kinematicGrid.Query(box, [&](int id) { out.push_back(id); });
    }
    // The static and dynamic boxes overlapping `box`.
    void QueryUnlessKinematic(const Aabb& box, std::vector<int>& out) {
        out.clear();
        fineGrid.Query(box, [&](int id) { out.push_back(id); });
        coarseGrid.Query(box, [&](int id) { out.push_back(id); });
    }

    void QueueMovedKinematic(int id) {
        Entry& e = entries[id];
        if (e.kinematicQueued) return;
        e.kinematicQueued = true;
        movedKinematic.push_back(id);
    }

    // The box follows its transform from now on; `change` is the count its pose matches.
    void StartWatching(int id, std::uint64_t change);
    void StopWatching(int id);
    // The boxes on the transform and on its watched children whose pose changed since the world last saw
    // it, into `polled`, each once in a poll (a parent and its child may both have moved).
    void CollectWatched(const Transform& t);

    // The box's size and pose in the world, from its transform and collider.
    void ReadPose(Entry& e);
    // Into the grid its size belongs to, at its box; a box that was off is parked.
    void PlaceInGrid(int id);
};

}  // namespace engine::physics_detail
