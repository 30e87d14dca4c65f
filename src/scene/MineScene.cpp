#include "scene/MineScene.h"

#include <string>

#include "core/Background.h"
#include "core/PoolObject.h"
#include "engine/effects/FeedbackPlayer.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "mine/CameraConstantWidth.h"
#include "mine/CameraController.h"
#include "mine/CameraFitsDesignView.h"
#include "mine/DestroyedCell.h"
#include "mine/Generator.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "mine/ResourceParabola.h"

namespace mine_scene {
namespace {

using engine::GameObject;
using engine::MaterialRef;
using engine::MeshKind;
using engine::Vector3;

constexpr float kHalfLayer = kLayerHeight / 2;
using engine::NewMaterial;

// A child that draws a box or rock of that size with its centre at `center`.
engine::MeshRenderer& AddModel(GameObject& parent, const char* name, MeshKind mesh, Vector3 center,
                               Vector3 size, MaterialRef material) {
    GameObject& model = parent.scene().CreateGameObject(name, &parent.transform());
    model.SetLayer(parent.layer());
    model.transform().SetLocalPosition(center);
    model.transform().SetLocalScale(size);
    auto& renderer = model.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(mesh);
    renderer.SetMaterial(std::move(material));
    return renderer;
}

// A cell: a 1.1 x 2.42 x 1.1 block whose origin is its bottom face, so that a layer's top lies one layer
// height above the layer's own height.
engine::ObjectTemplate CellTemplate(PoolTag tag, const Materials& materials) {
    return {PoolTagName(tag), [tag, materials](GameObject& o) {
                o.SetLayer(kCellsLayer);
                auto& collider = o.AddComponent<engine::BoxCollider>();
                collider.SetCenter({0, kHalfLayer, 0});
                collider.SetSize({kCellSide, kLayerHeight, kCellSide});
                auto& feedback = o.AddComponent<engine::FeedbackPlayer>();
                // A hit's text rises from the cell's top, where the pickaxe lands, not from inside it.
                feedback.floatingText.offset = {0, kLayerHeight + 0.15f, 0};
                feedback.floatingText.direction = {0, 0.8f, 0};
                feedback.floatingText.duration = 0.7f;
                feedback.floatingText.fontSize = 30;
                auto& cell = o.AddComponent<MineCell>();
                cell.poolTag = tag;
                cell.damageFeedback = &feedback;
                cell.mesh = &AddModel(o, "Model", MeshKind::Box, {0, kHalfLayer, 0},
                                      {kCellSide, kLayerHeight, kCellSide}, materials.dirt);
                // Crack overlays sit a hair outside the block so they draw over its faces.
                GameObject& model = cell.mesh->gameObject();
                for (int i = 0; i < kCrackModels; ++i) {
                    engine::MeshRenderer& crack =
                        AddModel(model, ("Crack" + std::to_string(i)).c_str(), MeshKind::Box, Vector3::zero(),
                                 {1.004f, 1.002f, 1.004f}, materials.cracks[i]);
                    crack.gameObject().SetActive(false);
                    cell.cracks.push_back(&crack.gameObject());
                }
            }};
}

// A piece lies with its origin on its bottom face, so a flight ending at the floor's height leaves it
// resting on the floor rather than half inside it.
engine::ObjectTemplate PieceTemplate(PoolTag tag, int kind, MaterialRef material) {
    return {PoolTagName(tag), [tag, kind, material](GameObject& o) {
                o.SetLayer(kResourcesLayer);
                const float side = kPieceModelScales[kind];
                // Out of the pool a piece is carried, not simulated: flights and buckets place it.
                auto& body = o.AddComponent<engine::Rigidbody>();
                body.SetKinematic(true);
                body.SetUseGravity(false);
                auto& collider = o.AddComponent<engine::BoxCollider>();
                collider.SetCenter({0, side / 2, 0});
                collider.SetSize({side, side, side});
                auto& flight = o.AddComponent<ResourceParabola>();
                auto& piece = o.AddComponent<Resource>();
                piece.poolTag = tag;
                piece.size = kPieceSizes[kind];
                piece.rb = &body;
                piece.parabolaMovement = &flight;
                piece.mesh =
                    &AddModel(o, "Model", MeshKind::Rock, {0, side / 2, 0}, {side, side, side}, material);
                flight.rb = &body;
                flight.resource = &piece;
            }};
}

// Eight fragments filling the cell's block; each shrinks about its own middle.
engine::ObjectTemplate DestroyedCellTemplate(MaterialRef material) {
    return {
        "DestroyedCell", [material](GameObject& o) {
            auto& effect = o.AddComponent<DestroyedCell>();
            effect.poolTag = PoolTag::DestroyedCell;
            effect.cellVanishTime = kCellVanishTime;
            const Vector3 part{kCellSide / 2, kHalfLayer, kCellSide / 2};
            for (int i = 0; i < 8; ++i) {
                GameObject& fragment = o.scene().CreateGameObject("Fragment", &o.transform());
                fragment.transform().SetLocalPosition({(static_cast<float>(i & 1) - 0.5f) * part.x,
                                                       (static_cast<float>((i >> 1) & 1) + 0.5f) * part.y,
                                                       (static_cast<float>((i >> 2) & 1) - 0.5f) * part.z});
                AddModel(fragment, "Model", MeshKind::Rock, Vector3::zero(), part, material);
                effect.cellParts.push_back(&fragment.transform());
            }
        }};
}

// The layers' foreground and background pieces are taken, placed and returned as the generator's rules
// say, but draw nothing: they step 0.33 and 0.75 a layer, so no look of theirs could line up with layers
// 2.42 tall. The shaft's rock is drawn by the scenery that follows the camera (SurroundingsScene).
engine::ObjectTemplate ForegroundTemplate(PoolTag tag) {
    return {PoolTagName(tag), [tag](GameObject& o) { o.AddComponent<PoolObject>().poolTag = tag; }};
}

engine::ObjectTemplate BackgroundTemplate(PoolTag tag) {
    return {PoolTagName(tag), [tag](GameObject& o) { o.AddComponent<Background>().poolTag = tag; }};
}

}  // namespace

Materials MakeMaterials() {
    Materials m;
    m.dirt = NewMaterial("Dirt", {0.55f, 0.38f, 0.22f, 1});
    m.floor = NewMaterial("Floor", {0.74f, 0.54f, 0.31f, 1});
    // Crack 0 is the most damaged look.
    m.cracks[0] = NewMaterial("Crack heavy", {0.16f, 0.10f, 0.06f, 0.85f});
    m.cracks[1] = NewMaterial("Crack medium", {0.16f, 0.10f, 0.06f, 0.6f});
    m.cracks[2] = NewMaterial("Crack light", {0.16f, 0.10f, 0.06f, 0.35f});
    m.pieces[0] = NewMaterial("Piece dirt", {0.45f, 0.30f, 0.18f, 1});
    m.pieces[1] = NewMaterial("Piece copper", {0.80f, 0.50f, 0.25f, 1});
    m.pieces[2] = NewMaterial("Piece gold", {0.95f, 0.80f, 0.20f, 1});
    return m;
}

std::vector<PoolSetting> PoolSettings(const Materials& m) {
    // Keep limits: a batch takes 500 cells, and the 20 floors dug before the next batch give back 500,
    // so the stores feed every later batch without creating anything. A fresh mine's second batch comes
    // with the first miner's first request: both batches' cells are made at start-up, or that frame would
    // make 500 objects. Pieces wait in stores between the buckets that empty them and the hits that throw
    // them.
    return {
        {PoolTag::Dirt, CellTemplate(PoolTag::Dirt, m), 1000, 1000, 1000},
        {PoolTag::RoundedCell, CellTemplate(PoolTag::RoundedCell, m), 20, 40},
        {PoolTag::Resource, PieceTemplate(PoolTag::Resource, 0, m.pieces[0]), 64, 256},
        {PoolTag::Resource2, PieceTemplate(PoolTag::Resource2, 1, m.pieces[1]), 64, 256},
        {PoolTag::Resource3, PieceTemplate(PoolTag::Resource3, 2, m.pieces[2]), 64, 256},
        {PoolTag::DestroyedCell, DestroyedCellTemplate(m.dirt), 8, 16},
        {PoolTag::Foreground1, ForegroundTemplate(PoolTag::Foreground1), 10, 20},
        {PoolTag::Foreground2, ForegroundTemplate(PoolTag::Foreground2), 10, 20},
        // Background pieces come back once far above the camera: a batch's 20 (10 of each kind) at once
        // in a deep mine, where the strips, 0.75 a layer, lag far behind the floors.
        {PoolTag::Background1, BackgroundTemplate(PoolTag::Background1), 20, 20},
        {PoolTag::Background2, BackgroundTemplate(PoolTag::Background2), 20, 20},
    };
}

Objects Build(engine::Scene& scene) {
    Objects objects;

    GameObject& cellParent = scene.CreateGameObject("Cells");
    cellParent.transform().SetLocalPosition(kCellParentPosition);
    objects.cellParent = &cellParent.transform();

    auto& generator = scene.CreateGameObject("Generator").AddComponent<Generator>();
    generator.cellParent = objects.cellParent;
    objects.generator = &generator;

    auto& cells = scene.CreateGameObject("MineCellsHandler").AddComponent<MineCellsHandler>();
    cells.generatr = &generator;
    objects.cells = &cells;
    objects.resources = &scene.CreateGameObject("MineResourcesHandler").AddComponent<MineResourcesHandler>();

    GameObject& rig = scene.CreateGameObject("CameraRig");
    rig.transform().SetPositionAndRotation(kCameraRigPosition,
                                           engine::Quaternion::Euler(0, kCameraRigYaw, 0));
    auto& controller = rig.AddComponent<CameraController>();
    controller.smoothTime = kCameraSmoothTime;
    GameObject& anchor = scene.CreateGameObject("ConveyorUpPosition", &rig.transform());
    anchor.transform().SetLocalPosition({0, kConveyorUpHeight, 0});
    controller.conveyorUpPosition = &anchor.transform();
    controller.viewReach = kViewReach;
    objects.cameraRig = &controller;

    // Pieces fall into the holes dug at the column's edge and roll off the layer below, then fall for ever
    // (and a save with a piece past +-1e6 is unreadable). Walls around the column keep them in the shaft;
    // they travel down with the rig, spanning the floor and the two layers under it, level with the grid.
    GameObject& walls = scene.CreateGameObject("ShaftWalls", &rig.transform());
    walls.transform().SetPositionAndRotation(kCameraRigPosition, engine::Quaternion::identity());
    const float wallHeight = 3 * kLayerHeight + 1.5f;
    const float wallMiddle = (1.5f - 3 * kLayerHeight) / 2;
    const float across = 2 * (kColumnHalfWidth + kShaftWallThickness);
    const float out = kColumnHalfWidth + kShaftWallThickness / 2;
    const struct {
        Vector3 center, size;
    } sides[] = {
        {{out, wallMiddle, 0}, {kShaftWallThickness, wallHeight, across}},
        {{-out, wallMiddle, 0}, {kShaftWallThickness, wallHeight, across}},
        {{0, wallMiddle, out}, {across, wallHeight, kShaftWallThickness}},
        {{0, wallMiddle, -out}, {across, wallHeight, kShaftWallThickness}},
    };
    for (const auto& side : sides) {
        GameObject& wall = scene.CreateGameObject("Wall", &walls.transform());
        wall.SetLayer(kShaftWallsLayer);
        wall.transform().SetLocalPosition(side.center);
        auto& box = wall.AddComponent<engine::BoxCollider>();
        box.SetSize(side.size);
    }

    GameObject& cameraObject = scene.CreateGameObject("Main Camera", &rig.transform());
    cameraObject.transform().SetLocalPosition(kCameraOffset);
    cameraObject.transform().SetLocalRotation(engine::Quaternion::Euler(kCameraPitch, 0, 0));
    objects.camera = &cameraObject.AddComponent<engine::Camera>();
    // Before the width keeper: it reads the blend this sets in the same frame.
    auto& fit = cameraObject.AddComponent<CameraFitsDesignView>();
    objects.constantWidth = &cameraObject.AddComponent<CameraConstantWidth>();
    fit.constantWidth = objects.constantWidth;
    objects.fitsDesignView = &fit;
    return objects;
}

}  // namespace mine_scene
