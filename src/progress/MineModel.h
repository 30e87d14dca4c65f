#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "economy/ResourceInMergeLevels.h"
#include "rules/ConveyorRules.h"
#include "rules/MinecartRules.h"
#include "rules/MinerTuning.h"

// Everything the fast-forward of an unattended mine needs, read from the running game's own tables, speed
// settings and scene values (MineModelReader), so that a retuned table or scene changes the grant too.
struct MineModel {
    struct Point {
        float x = 0;
        float z = 0;
    };
    // hypotf as glibc computes it (the squares summed in double, exact for floats, and the root rounded
    // to float), without the call and the same with any C library: the cart measures distances every frame.
    static float Distance(Point a, Point b) {
        const auto dx = static_cast<double>(a.x - b.x);
        const auto dz = static_cast<double>(a.z - b.z);
        return static_cast<float>(std::sqrt(dx * dx + dz * dz));
    }
    static constexpr int kFloorCells = 25;
    static constexpr int kPieceKinds = 3;
    // Where pieces thrown from a cell come to lie: a 3 x 3 pattern spread as the landing jitter spreads
    // them (evenly over the jitter's square), taken in turn.
    static constexpr int kSpotsAcross = 3;
    static constexpr int kSpotsPerCell = kSpotsAcross * kSpotsAcross;
    static constexpr int kSpots = kFloorCells * kSpotsPerCell;

    float dt = 1.0f / 60.0f;

    // The crew and its work, stepped by the crew's rules (MinerRules) at this pace and these tables'.
    std::vector<std::int32_t> minerLevels;
    MinerTuning crew;
    std::int32_t minerDamage = 1;
    std::int32_t cellHP = 4;                          // a floor cell's hit points
    std::int32_t freshCellHP = 1;                     // those of a fresh mine's top layer
    std::vector<ResourceInMergeLevels> piecesPerHit;  // entry 0 for merge level 1 (a level-0 miner)
    std::array<std::int32_t, kPieceKinds> pieceSizes{1, 2, 3};
    // Pieces are boxes: a spot holds as many as cover it, and more roll off to the next.
    std::int64_t piecesPerSpot = 6;
    std::array<Point, kFloorCells> cells{};  // world x, z of a layer's cells, in generation order
    float cellSpacing = 1.1f;
    float layerHeight = 2.42f;  // a broken cell's hole is this deep: the cart's reach is measured in 3D
    std::array<Point, kSpots> spots{};  // spot s of cell c at c * kSpotsPerCell + s

    // The minecart: its rules' tuning as the scene's cart gives it, and how it moves in the mine.
    MinecartTuning cart;
    float cartSpeed = 2;
    float rayAhead = 0.45f;         // where the cart looks down for the ground, ahead of it
    float heightChangeTime = 0.1f;  // of its height's smoothing
    Point unloadSpot;
    float reach = MinecartTuning::kReach;  // measured in the mine, the height between counted
    float collectTime = 0.4f;              // a piece's flight into the cart
    float returnsPerSecond = 10;           // restored pieces put back on the floor

    // The bucket loop: its rules' tuning, and the buckets' spacing and speed.
    ConveyorTuning conveyor;
    float bucketSpacing = 1;
    float bucketSpeed = 5;
};
