#include "progress/OfflineGrant.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "economy/MoneyHandler.h"

namespace {
// Any tag but Resource2 and Resource3 counts as kind 0, so it comes back from TagOf as Resource.
int KindOf(PoolTag tag) {
    if (tag == PoolTag::Resource2) return 1;
    if (tag == PoolTag::Resource3) return 2;
    return 0;
}

PoolTag TagOf(int kind) {
    if (kind == 1) return PoolTag::Resource2;
    if (kind == 2) return PoolTag::Resource3;
    return PoolTag::Resource;
}

constexpr int kSide = 5;
// How far inside a cell's faces a saved piece is taken to be in it (a piece lying on a cell is above it).
constexpr float kInsideCell = 0.05f;

// The floor cell a saved floor record stands for (positions local to the cells' parent).
int CellIndexOfLocal(float x, float z, const DepthRules& rules) {
    // Rounding absorbs small float errors in the saved places, and z is negated because the cells
    // run towards negative z: with a spacing of 1.1, x 2.2 and z -3.3 give j 2, k 3 and index 13.
    // A place off the grid gives -1.
    const long j = std::lround(x / rules.cellSpacing);
    const long k = std::lround(-z / rules.cellSpacing);
    if (j < 0 || j >= kSide || k < 0 || k >= kSide) return -1;
    return static_cast<int>(j * kSide + k);
}

// The lying spot nearest to a world position: where a loose piece lies. A cell's spots lie within its
// square, so the nearest is a spot of the cell under the position (the nearest edge cell for one off the
// floor) or of a neighbour: nine cells are looked at, not the whole floor (a save holds up to tens of
// thousands of pieces). Ties go to the first spot, in the floor's order.
std::size_t NearestSpot(float x, float z, const MineModel& model) {
    const MineModel::Point origin = model.cells[0];
    const auto across = [&](float offset) {
        return std::clamp(std::lround(offset / model.cellSpacing), 0L, static_cast<long>(kSide - 1));
    };
    const long j = across(x - origin.x);
    const long k = across(origin.z - z);
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (long row = std::max(0L, j - 1); row <= std::min<long>(kSide - 1, j + 1); ++row) {
        for (long column = std::max(0L, k - 1); column <= std::min<long>(kSide - 1, k + 1); ++column) {
            const auto first = static_cast<std::size_t>(row * kSide + column) * MineModel::kSpotsPerCell;
            for (std::size_t i = first; i < first + MineModel::kSpotsPerCell; ++i) {
                const float d = MineModel::Distance(model.spots[i], {x, z});
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
        }
    }
    return best;
}
}  // namespace

FastForward::Mine OfflineGrant::MineOf(const LevelData& record, const MineModel& model,
                                       const DepthRules& rules) {
    FastForward::Mine mine;
    const int remaining =
        std::max(0, std::min<int>(record.remainingCellsOnFloor, static_cast<int>(record.cells.size())));
    mine.firstFloorTaken = remaining > 0 || record.currentY != rules.freshDepth;
    for (int i = 0; i < remaining; ++i) {
        const MineCellData& cell = record.cells[static_cast<std::size_t>(i)];
        const int index = CellIndexOfLocal(cell.x, cell.z, rules);
        if (index >= 0) mine.floorLeft[static_cast<std::size_t>(index)] = true;
    }
    // A piece below the floor's top over a standing cell, or below a hole's bottom, was saved inside a
    // cell: the restore keeps it there until its turn to be put back on the floor.
    const float floorTop = record.currentY;
    for (const MineResourceData& piece : record.dropedResources) {
        const int kind = KindOf(piece.PoolTag);
        const std::size_t spot = NearestSpot(piece.x, piece.z, model);
        const bool overStanding = mine.floorLeft[spot / MineModel::kSpotsPerCell];
        const bool inCell = piece.y < floorTop - kInsideCell &&
                            (overStanding || piece.y < floorTop - rules.layerHeight - kInsideCell);
        if (inCell)
            mine.inCells.push_back(static_cast<std::int8_t>(kind));
        else
            ++mine.loose[spot][static_cast<std::size_t>(kind)];
    }
    for (const MineResourceData& piece : record.stackResources)
        mine.stack.push_back(static_cast<std::int8_t>(KindOf(piece.PoolTag)));
    return mine;
}

void OfflineGrant::MoveDown(LevelData& record, int floors, const DepthRules& rules) {
    const int remaining =
        std::max(0, std::min<int>(record.remainingCellsOnFloor, static_cast<int>(record.cells.size())));
    std::size_t waiting = record.cells.size() - static_cast<std::size_t>(remaining);
    for (int i = 0; i < floors; ++i) {
        // The camera rests where the last floor left it when the next is taken.
        const float viewAnchor = record.cameraPositionY + rules.viewAnchorAboveCamera;
        // Tested before this pass lowers the camera: a loop whose top is already below the anchor
        // stays where it is for this floor.
        if (!(record.conveyorCheckPositionsY + rules.loopTopAboveParent < viewAnchor))
            record.conveyorCheckPositionsY -= rules.layerHeight;
        record.currentY -= rules.layerHeight;
        record.cameraPositionY -= rules.layerHeight;
        record.conveyorBucketsPosition -= rules.layerHeight;
        record.foregroundY -= rules.foregroundStep;
        // The count is unsigned, so it stops at 0 instead of wrapping round.
        waiting = waiting >= MineModel::kFloorCells ? waiting - MineModel::kFloorCells : 0;
        if (waiting < rules.topUpBelow) {
            waiting += static_cast<std::size_t>(rules.batchLayers) * MineModel::kFloorCells;
            // Whole rails only: 20 layers at 3 a rail make 6 steps, 4.5 lower at a step of 0.75.
            for (int r = 0; r < rules.batchLayers / rules.layersPerRail; ++r)
                record.conveyorRailsPosition -= rules.railStep;
        }
    }
    // With no floor taken the cells keep their saved places, and the broken ones are left for
    // Apply to drop.
    if (floors == 0) return;
    // A new floor, whole, at the layer below the depth; the waiting layers under it (only their number
    // is read back).
    const float floorY = record.currentY - rules.freshDepth + rules.layerHeight;
    std::vector<MineCellData> cells;
    cells.reserve(MineModel::kFloorCells + waiting);
    for (int i = 0; i < MineModel::kFloorCells; ++i) {
        const int j = i / kSide;
        const int k = i % kSide;
        // With the default rules a fresh mine at 3.99 stands at 1.57 after one floor, which puts
        // this floor at height 0; after two floors it lies at -2.42.
        cells.push_back({rules.cellSpacing * static_cast<float>(j), floorY,
                         -rules.cellSpacing * static_cast<float>(k),
                         i == 0 ? PoolTag::RoundedCell : PoolTag::Dirt});
    }
    for (std::size_t i = 0; i < waiting; ++i) {
        const auto layer = static_cast<float>(1 + i / MineModel::kFloorCells);
        const auto cell = static_cast<int>(i % MineModel::kFloorCells);
        cells.push_back({rules.cellSpacing * static_cast<float>(cell / kSide),
                         floorY - layer * rules.layerHeight,
                         -rules.cellSpacing * static_cast<float>(cell % kSide),
                         cell == 0 ? PoolTag::RoundedCell : PoolTag::Dirt});
    }
    record.cells = std::move(cells);
    record.remainingCellsOnFloor = MineModel::kFloorCells;
}

OfflineGrant OfflineGrant::Apply(SaveObject& save, MineModel model, const DepthRules& rules, double seconds) {
    OfflineGrant grant;
    grant.grantedSeconds = seconds;
    if (save.Level < 1 || static_cast<std::size_t>(save.Level) > save.levels.size()) return grant;
    LevelData& record = save.levels[static_cast<std::size_t>(save.Level - 1)];
    const FastForward::Mine start = MineOf(record, model, rules);
    grant.run = FastForward::Run(model, start, seconds);
    grant.floorsDug = grant.run.floorsTaken;

    MoveDown(record, grant.run.floorsTaken, rules);
    // The floor's broken cells leave the record; the rest keep their saved places.
    std::vector<MineCellData> kept;
    const int remaining =
        std::max(0, std::min<int>(record.remainingCellsOnFloor, static_cast<int>(record.cells.size())));
    kept.reserve(record.cells.size());
    int floorKept = 0;
    for (int i = 0; i < remaining; ++i) {
        const MineCellData& cell = record.cells[static_cast<std::size_t>(i)];
        const int index = CellIndexOfLocal(cell.x, cell.z, rules);
        if (index >= 0 && !grant.run.mine.floorLeft[static_cast<std::size_t>(index)]) continue;
        kept.push_back(cell);
        ++floorKept;
    }
    kept.insert(kept.end(), record.cells.begin() + remaining, record.cells.end());
    record.cells = std::move(kept);
    record.remainingCellsOnFloor = floorKept;

    // The loose pieces lie on the floor about their cells, the stack stands on its parent's slots.
    record.dropedResources.clear();
    for (std::size_t spot = 0; spot < model.spots.size(); ++spot) {
        const MineModel::Point c = model.spots[spot];
        for (int kind = 0; kind < MineModel::kPieceKinds; ++kind) {
            const std::int64_t count = grant.run.mine.loose[spot][static_cast<std::size_t>(kind)];
            for (std::int64_t n = 0; n < count; ++n) {
                // Spread a little about the spot, so that a pile is not one point.
                const float dx = 0.1f * static_cast<float>(n % 3) - 0.1f;
                const float dz = 0.1f * static_cast<float>((n / 3) % 3) - 0.1f;
                record.dropedResources.push_back({c.x + dx, record.currentY, c.z + dz, TagOf(kind)});
            }
        }
    }
    record.stackResources.clear();
    for (const std::int8_t kind : grant.run.mine.stack)
        record.stackResources.push_back({0, record.conveyorBucketsPosition, 0, TagOf(kind)});

    const MoneyHandler::Deposit deposit = MoneyHandler::Deposited(save.Money, grant.run.income);
    grant.moneyEarned = static_cast<std::int64_t>(deposit.balance) - save.Money;
    save.Money = deposit.balance;
    return grant;
}
