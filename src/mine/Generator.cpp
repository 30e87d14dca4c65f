/*
 * Layers are stacked downwards from three running heights, for cells, foreground and background,
 * which SpawnLayer lowers after each layer. Fresh batches, restored mines and postponed layers all
 * go through it, so each continues where the last one ended. Every building call ends by reporting
 * its new layers for rails. Finished foregrounds and passed backgrounds leave from the front of
 * their lists, which relies on pieces being appended from top to bottom.
 */
#include "mine/Generator.h"

#include <algorithm>

#include "core/PoolManager.h"
#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "mine/CameraController.h"
#include "mine/LevelSettings.h"
#include "mine/MineCell.h"

namespace {
const engine::Quaternion kPieceRotation = engine::Quaternion::Euler(0, 45, 0);

bool IsCorner(float x, float z) {
    return x == 0 && z == 0;
}
}  // namespace

const std::vector<MineCell*>& Generator::SpawnFirstCells(int /*layersCount*/) {
    SpawnLayer(kBatchLayers, PoolTag::Dirt);
    RequestRails();
    return spawnedCells;
}

// Building starts at currentY, which is also where the unbuilt layers begin. They must therefore
// be built before this is called, or the new batch would take their place.
const std::vector<MineCell*>& Generator::SpawnCells(int /*layersCount*/) {
    spawnedCells.clear();
    SpawnLayer(kBatchLayers, PoolTag::Dirt);
    RequestRails();
    return spawnedCells;
}

const std::vector<MineCell*>& Generator::LoadLevel(std::vector<MineCellData>& cells, float y,
                                                   float /*backgroundY*/, float foregroundY,
                                                   int remainingCellsCount) {
    // The saved depth y is the depth keeper's height, 3.99 above the local height at which a fresh mine
    // generated the same layer: continue where the fresh mine had its layers, without a gap or an overlap
    // with the restored floor.
    currentY = y - LevelSettings::startCellsY;
    // The parameter hides the field of the same name, hence `this->`.
    this->foregroundY = foregroundY;

    // The count must not exceed the number of records, since both ranges below are cut with it
    // unchecked.
    const auto floorCount = static_cast<std::ptrdiff_t>(remainingCellsCount);
    std::vector<MineCellData> floor(cells.begin(), cells.begin() + floorCount);
    cells.erase(cells.begin(), cells.begin() + floorCount);

    // Whole layers only: 60 records left after the floor give 2 layers, and the other 10 are
    // dropped.
    const auto layers = static_cast<int>(cells.size() / kCellsPerLayer);
    // With 100 saved layers, 40 are built now and 60 wait.
    const int built = std::min(layers, kBuiltOnRestore);
    unbuiltLayers_ = layers - built;
    SpawnLayer(built, PoolTag::Dirt);
    RequestRails();

    std::vector<MineCell*> restored;
    restored.reserve(floor.size());
    for (const MineCellData& record : floor) {
        // The saved kind is not used: the corner position decides.
        const PoolTag tag = IsCorner(record.x, record.z) ? PoolTag::RoundedCell : PoolTag::Dirt;
        restored.push_back(&PlaceCell(tag, {record.x, record.y, record.z}));
    }
    // The floor goes in front of the layers SpawnLayer has just appended, because the caller
    // splits the list by taking the floor's count from its start.
    spawnedCells.insert(spawnedCells.begin(), restored.begin(), restored.end());
    return spawnedCells;
}

void Generator::RemoveForeground() {
    if (foregrounds.empty()) return;
    engine::GameObject* piece = foregrounds.front();
    PoolManager::ReturnedToPool(piece->GetComponent<IPoolObj>());
    foregrounds.erase(foregrounds.begin());
}

void Generator::ReturnPiecesOutOfView() {
    if (CameraController::HasInstance()) ReturnPiecesAbove(CameraController::Instance().FarAboveY());
}

void Generator::ReturnPiecesAbove(float height) {
    // A piece hangs one strip below its position.
    auto passed = backgrounds.begin();
    // With a height of 75, a piece at 75.8 ends at 75.05 and goes, while one at 75.7 ends at 74.95
    // and stays. The first piece that stays ends the search, as all later ones hang lower.
    while (passed != backgrounds.end() && (*passed)->transform().position().y - kBackgroundStep > height) {
        PoolManager::ReturnedToPool((*passed)->GetComponent<IPoolObj>());
        ++passed;
    }
    backgrounds.erase(backgrounds.begin(), passed);
    // Raised even when no background piece was returned, since listeners hold pieces of their own.
    OnOutOfViewAbove.Raise(height);
}

MineCell& Generator::PlaceCell(PoolTag tag, engine::Vector3 localPosition) {
    IPoolObj* taken = PoolManager::TakeFromPool(tag);
    MineCell& cell = *taken->GetSceneObject().GetComponent<MineCell>();
    // A recycled cell still has the hit points of its last use, so they are set anew at each
    // placement.
    cell.HP = BalanceInspector::Instance().baseCellHP;
    engine::Transform& t = cell.transform();
    // The parent comes first because the position that follows is local to it.
    t.SetParent(cellParent, true);
    t.SetLocalPosition(localPosition);
    // Only the corner is turned back to the grid: the rounded side has to face out of the column.
    if (tag == PoolTag::RoundedCell) t.SetLocalRotation(engine::Quaternion::identity());
    return cell;
}

const std::vector<MineCell*>& Generator::BuildUnbuiltLayers(int layersCount) {
    spawnedCells.clear();
    // A request for 20 with 7 left builds 7, and a negative request builds none.
    const int built = std::clamp(layersCount, 0, unbuiltLayers_);
    unbuiltLayers_ -= built;
    SpawnLayer(built, PoolTag::Dirt);
    RequestRails();
    return spawnedCells;
}

// Nothing is built or counted down here, so saving leaves the waiting layers as they are. currentY
// is the height of the topmost of them, as SpawnLayer has already stepped past the last built
// layer.
void Generator::AppendUnbuiltRecords(std::vector<MineCellData>& records) const {
    // The heights step down as SpawnLayer's do, so that a record holds the very height its cell would get.
    const float layerStep = Utilities::HexOffsetY();
    float y = currentY;
    for (int layer = 0; layer < unbuiltLayers_; ++layer) {
        for (int j = 0; j < kLayerSide; ++j) {
            for (int k = 0; k < kLayerSide; ++k) {
                const bool corner = j == 0 && k == 0;
                records.push_back({kCellSpacing * static_cast<float>(j), y,
                                   -kCellSpacing * static_cast<float>(k),
                                   corner ? PoolTag::RoundedCell : PoolTag::Dirt});
            }
        }
        y -= layerStep;
    }
}

void Generator::SpawnLayer(int count, PoolTag tag) {
    spawnedCells.reserve(spawnedCells.size() + static_cast<std::size_t>(count) * kCellsPerLayer);
    const float layerStep = Utilities::HexOffsetY();
    for (int layer = 0; layer < count; ++layer) {
        for (int j = 0; j < kLayerSide; ++j) {
            for (int k = 0; k < kLayerSide; ++k) {
                const bool corner = j == 0 && k == 0;
                const engine::Vector3 local{kCellSpacing * static_cast<float>(j), currentY,
                                            -kCellSpacing * static_cast<float>(k)};
                // The requested kind applies to 24 of the 25 cells; the one at x = 0, z = 0 is the
                // rounded corner.
                spawnedCells.push_back(&PlaceCell(corner ? PoolTag::RoundedCell : tag, local));
            }
        }

        PoolTag foregroundKind = PoolTag::Foreground2;
        // The flag flips with every layer. It starts out false, so the first layer gets
        // Foreground2, the next Foreground1, and so on; the background alternates the same way
        // with its own flag.
        if (isFirstForeground) {
            isFirstForeground = false;
            foregroundKind = PoolTag::Foreground1;
        } else {
            isFirstForeground = true;
        }
        const float foregroundHeight = foregroundY;
        foregroundY -= LevelSettings::foregroundYOffset;
        engine::GameObject& foreground = PoolManager::TakeFromPool(foregroundKind)->GetSceneObject();
        // Foreground and background pieces are placed in world space, unlike the cells, whose
        // heights are local to cellParent.
        foreground.transform().SetPositionAndRotation({0, foregroundHeight, 0}, kPieceRotation);
        foregrounds.push_back(&foreground);

        const float backgroundHeight = backgroundY;
        backgroundY -= kBackgroundStep;
        PoolTag backgroundKind = PoolTag::Background2;
        if (isFirstBackground) {
            isFirstBackground = false;
            backgroundKind = PoolTag::Background1;
        } else {
            isFirstBackground = true;
        }
        engine::GameObject& background = PoolManager::TakeFromPool(backgroundKind)->GetSceneObject();
        background.transform().SetPositionAndRotation({0, backgroundHeight, 0}, kPieceRotation);
        backgrounds.push_back(&background);

        currentY -= layerStep;
        ++tempLayers;
    }
}

void Generator::RequestRails() {
    if (OnRailsWanted.listenerCount() > 0) OnRailsWanted.Raise(tempLayers);
    // The count is cleared even when nobody listened, so layers built before a listener subscribes
    // are not reported to it later.
    tempLayers = 0;
}
