/*
 * Helpers that build mine cells and loose pieces as box colliders on separate layers, and query
 * them in physics tests. A cell gets only a collider, while a piece also gets a rigid body, so
 * BodyOf suits pieces and Simulated works on both.
 */
#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

// The mine's physical boxes as the game builds them: cells 1.1 x 2.42 x 1.1 with their origin on the bottom
// face, and small pieces that fall onto them.
namespace mine_boxes {

constexpr float kLayerHeight = 2.42f;
constexpr float kPieceSize = 0.2f;
constexpr int kCellLayer = 8;
constexpr int kPieceLayer = 9;

inline engine::GameObject& MakeCell(engine::Scene& scene, engine::Vector3 position,
                                    engine::Transform* parent = nullptr) {
    engine::GameObject& cell = scene.CreateGameObject("cell", parent);
    cell.SetLayer(kCellLayer);
    cell.transform().SetPosition(position);
    // The box centre is raised by half the height, 1.21, so a cell placed at y = 0 spans 0 to
    // 2.42.
    cell.AddComponent<engine::BoxCollider>(engine::Vector3{0, kLayerHeight / 2, 0},
                                           engine::Vector3{1.1f, kLayerHeight, 1.1f});
    return cell;
}

inline engine::GameObject& MakePiece(engine::Scene& scene, engine::Vector3 position) {
    engine::GameObject& piece = scene.CreateGameObject("piece");
    piece.SetLayer(kPieceLayer);
    piece.transform().SetPosition(position);
    // Unlike a cell, a piece is centred on its origin: lying flat on a cell at y = 0, its position
    // is 2.42 + 0.1 = 2.52.
    piece.AddComponent<engine::BoxCollider>(engine::Vector3{},
                                            engine::Vector3{kPieceSize, kPieceSize, kPieceSize});
    piece.AddComponent<engine::Rigidbody>();
    return piece;
}

inline engine::Rigidbody& BodyOf(engine::GameObject& object) {
    return *object.GetComponent<engine::Rigidbody>();
}

inline bool Simulated(engine::GameObject& object) {
    return object.scene().physics().IsSimulated(*object.GetComponent<engine::BoxCollider>());
}

}  // namespace mine_boxes
