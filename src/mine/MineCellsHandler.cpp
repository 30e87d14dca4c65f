#include "mine/MineCellsHandler.h"

#include <algorithm>
#include <string>

#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "economy/CurrentMine.h"
#include "engine/base/Log.h"
#include "mine/Generator.h"
#include "mine/MineCell.h"
#include "rules/MinerRules.h"
#include "rules/MinerTuning.h"

namespace {
// The world height of a fresh mine's top layer: the first floor there is dug with one hit per cell.
constexpr float kFreshTopLayerY = -0.85f;

MineCellData ToData(const MineCell& cell) {
    const engine::Vector3 p = cell.transform().localPosition();
    return {p.x, p.y, p.z, cell.poolTag};
}
}  // namespace

void MineCellsHandler::LoadMine() {
    LevelData& record = CurrentMine::Record();
    if (record.cells.empty()) {
        ForegroundY = LevelSettings::startForegroundY;
        const std::vector<MineCell*>& spawned = generatr->SpawnFirstCells(Generator::kBatchLayers);
        cells.insert(cells.end(), spawned.begin(), spawned.end());
        return;
    }
    ForegroundY = record.foregroundY;
    // A saved floor, or a depth below a fresh mine's: some floor was taken before the save, and an empty
    // one is dug out rather than not yet taken.
    floorTaken_ = record.remainingCellsOnFloor > 0 || record.currentY != LevelSettings::startCellsY;
    const std::vector<MineCell*>& restored = generatr->LoadLevel(
        record.cells, record.currentY, record.currentBackgroundY, ForegroundY, record.remainingCellsOnFloor);
    cells.insert(cells.end(), restored.begin(), restored.end());
    const auto floorCount = static_cast<std::ptrdiff_t>(record.remainingCellsOnFloor);
    currentFloorCells.assign(cells.begin(), cells.begin() + floorCount);
    cells.erase(cells.begin(), cells.begin() + floorCount);
    const engine::MaterialRef highlighted = Utilities::HighlightedCellMaterial();
    for (MineCell* cell : currentFloorCells) cell->Mesh()->SetMaterial(highlighted);
}

void MineCellsHandler::MakeFloorOfNextLayer() {
    // The previous floor's list is dropped (its storage reused): cells of it still being dug stay with
    // their miners and are destroyed as usual.
    currentFloorCells.assign(cells.begin(), cells.begin() + kFloorCells);
    const engine::MaterialRef highlighted = Utilities::HighlightedCellMaterial();
    for (MineCell* cell : currentFloorCells) cell->Mesh()->SetMaterial(highlighted);
}

void MineCellsHandler::TakeNextFloor() {
    generatr->RemoveForeground();
    generatr->ReturnPiecesOutOfView();
    MakeFloorOfNextLayer();
    ForegroundY -= LevelSettings::foregroundYOffset;
    cells.erase(cells.begin(), cells.begin() + kFloorCells);
    floorTaken_ = true;
    OnFloorChange.Raise();
}

void MineCellsHandler::TakeFirstFloor() {
    MakeFloorOfNextLayer();
    if (currentFloorCells.front()->transform().position().y == kFreshTopLayerY) {
        const int hp = MinerTuning::FreshTopLayerHP(BalanceInspector::Instance());
        for (MineCell* cell : currentFloorCells) cell->HP = hp;
    }
    cells.erase(cells.begin(), cells.begin() + kFloorCells);
    floorTaken_ = true;
    OnFloorChange.Raise();
}

std::size_t MineCellsHandler::WaitingCount() const {
    return cells.size() + static_cast<std::size_t>(generatr != nullptr ? generatr->unbuiltLayers() : 0) *
                              static_cast<std::size_t>(kFloorCells);
}

void MineCellsHandler::TopUp() {
    if (cells.size() >= kTopUpBelow) return;
    // Unbuilt layers are built first, a batch at a time: new ones are generated only when all the waiting
    // cells together run short, as if every layer had been built.
    if (WaitingCount() >= kTopUpBelow) {
        const std::vector<MineCell*>& built = generatr->BuildUnbuiltLayers(Generator::kBatchLayers);
        cells.insert(cells.end(), built.begin(), built.end());
        return;
    }
    const std::vector<MineCell*>& built = generatr->BuildUnbuiltLayers(generatr->unbuiltLayers());
    cells.insert(cells.end(), built.begin(), built.end());
    const std::vector<MineCell*>& spawned = generatr->SpawnCells(Generator::kBatchLayers);
    cells.insert(cells.end(), spawned.begin(), spawned.end());
}

MineCell* MineCellsHandler::GetMineCell(engine::Vector3 position) {
    const bool hasFree = std::any_of(currentFloorCells.begin(), currentFloorCells.end(),
                                     [](const MineCell* c) { return !c->isUsed && !c->isDestroyed; });
    if (!hasFree) TakeNextFloor();

    const std::vector<MineCell*>& floor = currentFloorCells;
    const int nearest = MinerRules::NearestFreeCell(
        floor.size(), [&](std::size_t i) { return !floor[i]->isUsed; },
        [&](std::size_t i) { return engine::Distance(floor[i]->transform().position(), position); });
    MineCell* candidate = nearest >= 0 ? floor[static_cast<std::size_t>(nearest)] : floor.front();
    TopUp();
    return candidate;
}

engine::Vector3 MineCellsHandler::GetRandomCellPosition() {
    if (currentFloorCells.empty() && floorTaken_) {
        // Dug out: the next request for a cell takes the next floor in full, as it would have without this
        // miner, who stands on that layer meanwhile. A restored crew is placed in the creation steps, before
        // the depth keeper, the camera and the conveyor listen: a floor change then would pass them by.
        const int index = random().Range(0, kFloorCells);
        return cells[static_cast<std::size_t>(index)]->transform().position();
    }
    if (currentFloorCells.empty()) TakeFirstFloor();
    const int index = random().Range(0, static_cast<int>(currentFloorCells.size()));
    return currentFloorCells[static_cast<std::size_t>(index)]->transform().position();
}

void MineCellsHandler::AddMineCell(MineCell* item) {
    if (std::find(currentFloorCells.begin(), currentFloorCells.end(), item) == currentFloorCells.end())
        currentFloorCells.push_back(item);
}

void MineCellsHandler::RemoveCell(MineCell* item) {
    auto it = std::find(currentFloorCells.begin(), currentFloorCells.end(), item);
    if (it != currentFloorCells.end()) currentFloorCells.erase(it);
}

std::vector<MineCellData> MineCellsHandler::GetSellsToSave() const {
    std::vector<MineCellData> saved;
    saved.reserve(currentFloorCells.size() + WaitingCount());
    for (const MineCell* cell : currentFloorCells) saved.push_back(ToData(*cell));
    for (const MineCell* cell : cells) {
        if (!cell->isUsed) saved.push_back(ToData(*cell));
    }
    if (generatr != nullptr) generatr->AppendUnbuiltRecords(saved);
    return saved;
}

void MineCellsHandler::AddBatchByKey() {
    const std::size_t batch = static_cast<std::size_t>(Generator::kBatchLayers) * kFloorCells;
    if (WaitingCount() + batch > kKeyMostWaitingCells) {
        if (!keyStopped_) {
            engine::Log::Warning("G adds no more layers: " + std::to_string(WaitingCount()) +
                                 " cells wait below the floor (the key stops at " +
                                 std::to_string(kKeyMostWaitingCells) + "); dig some first.");
        }
        keyStopped_ = true;
        return;
    }
    keyStopped_ = false;
    // The batch waits unbuilt, below whatever waits already, as plain numbers: a press costs no scene
    // object and no collider, and the layers are built a batch at a time as the floor comes down to them.
    generatr->AddUnbuiltBatch();
}

void MineCellsHandler::Update() {
    // Development shortcut: one more batch.
    if (input().GetKeyDown(engine::Key::G)) AddBatchByKey();
}
