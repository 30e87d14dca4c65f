/*
 * Gathers the numbers for simulating an unattended mine from the balance tables, class constants
 * and the components found in the scene. ReadMineModel takes the cell parent's position from
 * ReadDepthRules, lays out the floor cells from it, then derives the landing spots from those
 * cells, so these steps must keep their order. Levels come from the record passed in, because
 * start-up calls this before the save is restored into the scene. A component that isn't found
 * leaves the defaults of its fields in place.
 */
#include "progress/MineModelReader.h"

#include <cmath>

#include "core/Utilities.h"
#include "economy/BalanceInspector.h"
#include "engine/scene/Scene.h"
#include "mine/CameraController.h"
#include "mine/Generator.h"
#include "mine/LevelSettings.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "miners/MinersController.h"
#include "rules/MinerTuning.h"
#include "rules/PieceFlight.h"
#include "transport/Conveyor.h"
#include "transport/Minecart.h"

namespace {
MineModel::Point Flat(const engine::Vector3& v) {
    return {v.x, v.z};
}
}  // namespace

MineModel ReadMineModel(engine::Scene& scene, const LevelData& record) {
    MineModel model;
    const BalanceInspector& tables = BalanceInspector::Instance();
    model.dt = 1.0f / 60.0f;
    // The crew the restored game will have: a save without miners starts with the new game's hire.
    if (const MinersController* roster = scene.FindObjectOfType<MinersController>()) {
        for (const MinerData& miner : roster->CrewAtStart(record.miners))
            model.minerLevels.push_back(miner.level);
    }
    model.crew = MinerTuning::Unattended();
    model.minerDamage = tables.minerDamage;
    model.cellHP = tables.baseCellHP;
    model.freshCellHP = MinerTuning::FreshTopLayerHP(tables);
    model.piecesPerHit = tables.resourcesInMerge;
    const DepthRules rules = ReadDepthRules(scene);
    model.cellSpacing = Generator::kCellSpacing;
    model.layerHeight = Utilities::HexOffsetY();
    for (int i = 0; i < MineModel::kFloorCells; ++i) {
        // The integer division picks the step along +x and the remainder the step along -z. With a
        // layer side of 5, cell 7 lies one spacing along x and two back along z.
        model.cells[static_cast<std::size_t>(i)] = {
            rules.cellParent.x + Generator::kCellSpacing * static_cast<float>(i / Generator::kLayerSide),
            rules.cellParent.z - Generator::kCellSpacing * static_cast<float>(i % Generator::kLayerSide)};
    }

    // A thrown piece lands within the jitter of its cell, on each axis, unless that would carry it past
    // the drop bounds (then straight under the cell on that axis).
    constexpr int across = MineModel::kSpotsAcross;
    // Centre of the i-th of three equal strips across the jitter's range: i = 0, 1, 2 gives -2/3,
    // 0 and +2/3 of kJitter.
    auto offset = [](int i) {
        return PieceFlight::kJitter * (static_cast<float>(2 * i + 1) / static_cast<float>(across) - 1);
    };
    auto keepInside = [](float coordinate, float shift) {
        return coordinate +
               PieceFlight::LandingShift(coordinate, shift, Resource::kDropMin, Resource::kDropMax);
    };
    for (int cell = 0; cell < MineModel::kFloorCells; ++cell) {
        const MineModel::Point c = model.cells[static_cast<std::size_t>(cell)];
        for (int s = 0; s < MineModel::kSpotsPerCell; ++s) {
            // Spot 5 of cell 2 is stored at 2 * 9 + 5 = 23, with x offset index 1 and z offset
            // index 2. Where a shift is dropped at the bounds, spots may coincide, but each cell
            // still fills nine entries.
            model.spots[static_cast<std::size_t>(cell * MineModel::kSpotsPerCell + s)] = {
                keepInside(c.x, offset(s / across)), keepInside(c.z, offset(s % across))};
        }
    }

    // How many pieces of the mean size cover a spot's share of the cell: boxes settle side by side on the
    // floor rather than stack.
    constexpr float kPileLayers = 1;
    const float side = 0.5f * (Resource::kMinScale + Resource::kMaxScale);
    const float spotSide = Generator::kCellSpacing / static_cast<float>(across);
    // Ratio of the two areas, rounded down: a spacing of 1.1 and a mean side of 0.15 would give
    // 5.97, so 5. The floor of 1 keeps a spot able to hold a piece even when the mean piece is
    // larger than its share.
    model.piecesPerSpot = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::floor(kPileLayers * spotSide * spotSide / (side * side))));
    model.returnsPerSecond = MineResourcesHandler::kReturnsPerSecond;

    for (Minecart* cart : scene.ActiveComponents<Minecart>()) {
        // Replaces the whole tuning, so the unload time and capacity from the tables must be set
        // after this loop or they would be overwritten.
        model.cart = cart->Tuning();
        model.cartSpeed = cart->moveSpeed;
        model.collectTime = cart->collectTime;
        model.heightChangeTime = cart->heightChangeTime;
        if (cart->forwardRayPosition != nullptr) model.rayAhead = cart->forwardRayPosition->localPosition().z;
        break;
    }
    // The record's levels, which the restored game will have.
    model.cart.unloadTime = tables.cartUnloadTime;
    // At least 1, so that a zero or negative table entry can't give a cart with no room.
    model.cart.capacity = std::max(1, tables.MinecartSize(record.trolleyLevel));

    if (const Conveyor* found = scene.FindObjectOfType<Conveyor>()) {
        const Conveyor& conveyor = *found;
        if (conveyor.cartMovePosition != nullptr)
            model.unloadSpot = Flat(conveyor.cartMovePosition->position());
        model.bucketSpacing = conveyor.distanceBetweenBuckets;
        model.bucketSpeed = conveyor.bucketsMoveSpeed;
    }
    // Set outside the lookup above: these depend on the tables and the record, so they hold even
    // when the scene has no conveyor.
    model.conveyor.loadTime = tables.conveyorLoadTime;
    model.conveyor.capacity = std::max(1, tables.ConveyorSize(record.conveyorLevel));
    model.conveyor.incomeValue = tables.IncomeValue(record.incomeLevel);
    return model;
}

// Start-up also calls this directly and passes the result to the grant beside the model, so both
// work from the same cell parent.
DepthRules ReadDepthRules(engine::Scene& scene) {
    DepthRules rules;
    rules.layerHeight = Utilities::HexOffsetY();
    rules.foregroundStep = LevelSettings::foregroundYOffset;
    rules.cellSpacing = Generator::kCellSpacing;
    rules.freshDepth = LevelSettings::startCellsY;
    rules.topUpBelow = MineCellsHandler::kTopUpBelow;
    rules.batchLayers = Generator::kBatchLayers;
    rules.layersPerRail = Conveyor::kLayersPerRail;
    rules.railStep = Conveyor::kRailStep;
    // Looked up, not asked for: a scene without one of them gets none made.
    if (const MineCellsHandler* cells = scene.FindObjectOfType<MineCellsHandler>()) {
        if (cells->generatr != nullptr && cells->generatr->cellParent != nullptr)
            rules.cellParent = Flat(cells->generatr->cellParent->position());
    }
    if (const Conveyor* conveyor = scene.FindObjectOfType<Conveyor>())
        rules.loopTopAboveParent = conveyor->LoopTopAboveParent();
    if (const CameraController* found = scene.FindObjectOfType<CameraController>()) {
        const CameraController& camera = *found;
        // Kept as a height difference: start-up reads it before the camera is moved to the
        // record's height.
        if (camera.conveyorUpPosition != nullptr)
            rules.viewAnchorAboveCamera =
                camera.conveyorUpPosition->position().y - camera.transform().position().y;
    }
    return rules;
}
