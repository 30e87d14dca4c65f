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
    SpatialGrid fineGrid{kFineCell};
    SpatialGrid coarseGrid{kCoarseCell};
    std::uint32_t step = 0;  // wraps after two years of steps; only differences are used

    // Room for `capacity` boxes in the records, the grids and the work lists.
    void Reserve(std::size_t capacity);

    SpatialGrid& GridOf(const Entry& e) { return e.fine ? fineGrid : coarseGrid; }

    void Query(const Aabb& box, std::vector<int>& out) {
        out.clear();
        fineGrid.Query(box, [&](int id) { out.push_back(id); });
        coarseGrid.Query(box, [&](int id) { out.push_back(id); });
    }

    // The box's size and pose in the world, from its transform and collider.
    void ReadPose(Entry& e);
    // Into the grid its size belongs to, at its box; a box that was off is parked.
    void PlaceInGrid(int id);
};

}  // namespace engine::physics_detail
