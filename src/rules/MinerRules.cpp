#include "rules/MinerRules.h"

#include <cmath>

#include "economy/TableLookup.h"

namespace {
// The grid's outer rows and columns: a miner standing on such a cell steps inwards.
constexpr double kLowEdge = -1.9;
constexpr double kHighEdge = 2.5;

float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// To one decimal place, ties to even (the default rounding mode), then compared with an edge.
bool OnEdge(float coordinate, double edge) {
    const double rounded = std::nearbyint(static_cast<double>(coordinate) * 10.0) / 10.0;
    return std::fabs(rounded - edge) < 1e-6;
}

}  // namespace

ResourceInMergeLevels MinerRules::PiecesOfHit(const std::vector<ResourceInMergeLevels>& piecesPerHit,
                                              int level) {
    return TableLookup(piecesPerHit, level + 1, ResourceInMergeLevels{});
}

engine::Vector3 MinerRules::StandPoint(engine::Vector3 own, engine::Vector3 cell) {
    engine::Vector3 stand = cell;
    const float sx = Sign(cell.x - own.x);
    const float sz = Sign(cell.z - own.z);
    if (cell.x - own.x == 0.0f && cell.z - own.z == 0.0f) {
        // Standing on the cell itself: step beside it, into the grid.
        const bool lowX = OnEdge(cell.x, kLowEdge);
        const bool highZ = OnEdge(cell.z, kHighEdge);
        const bool highX = OnEdge(cell.x, kHighEdge);
        const bool lowZ = OnEdge(cell.z, kLowEdge);
        if (!lowX && !highZ && !highX && !lowZ) {
            stand.x += 1.0f;
        } else {
            if (lowX) stand.x += 1.0f;
            if (highZ) stand.z -= 1.0f;
            if (highX) stand.x -= 1.0f;
            if (lowZ) stand.z += 1.0f;
        }
    }
    stand.x -= sx;
    stand.z -= sz;
    return stand;
}
