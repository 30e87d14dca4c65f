#include "scene/MinerScene.h"

#include <array>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "miners/CharacterPoser.h"
#include "miners/Miner.h"
#include "miners/MinersController.h"
#include "scene/MinerAnimation.h"

namespace miner_scene {
namespace {

using engine::GameObject;
using engine::MaterialRef;
using engine::MeshKind;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

using engine::NewMaterial;

struct Look {
    MaterialRef skin, shirt, trousers, boots, handle, glove;
    std::array<MaterialRef, kPickaxeCount> pickaxeHeads;
    std::array<MaterialRef, kModelCount> models;
};

Look MakeLook() {
    Look look;
    look.skin = NewMaterial("Miner skin", {0.93f, 0.74f, 0.56f, 1});
    look.shirt = NewMaterial("Miner shirt", {0.20f, 0.45f, 0.80f, 1});
    look.trousers = NewMaterial("Miner trousers", {0.22f, 0.24f, 0.30f, 1});
    look.boots = NewMaterial("Miner boots", {0.25f, 0.16f, 0.10f, 1});
    look.handle = NewMaterial("Pickaxe handle", {0.55f, 0.36f, 0.18f, 1});
    look.glove = NewMaterial("Miner gloves", {0.95f, 0.55f, 0.10f, 1});
    // Wood, stone, iron, gold, ruby, diamond: a better tool per level.
    const engine::Color heads[kPickaxeCount] = {{0.62f, 0.45f, 0.25f, 1}, {0.55f, 0.55f, 0.55f, 1},
                                                {0.78f, 0.80f, 0.85f, 1}, {0.98f, 0.80f, 0.20f, 1},
                                                {0.85f, 0.15f, 0.25f, 1}, {0.45f, 0.90f, 0.95f, 1}};
    for (int i = 0; i < kPickaxeCount; ++i)
        look.pickaxeHeads[static_cast<std::size_t>(i)] =
            NewMaterial("Pickaxe " + std::to_string(i), heads[i]);
    const engine::Color models[kModelCount] = {{0.98f, 0.82f, 0.10f, 1},
                                               {0.45f, 0.30f, 0.15f, 1},
                                               {0.30f, 0.50f, 0.25f, 1},
                                               {0.70f, 0.72f, 0.78f, 1},
                                               {1.00f, 0.95f, 0.70f, 1}};
    for (int i = 0; i < kModelCount; ++i)
        look.models[static_cast<std::size_t>(i)] =
            NewMaterial("Miner model " + std::to_string(i + 1), models[i]);
    return look;
}

// A mesh on the part itself, placed and sized without scaling the part's children.
void AddMesh(Transform& part, MeshKind mesh, const MaterialRef& material, Vector3 offset, Vector3 size) {
    auto& renderer = part.gameObject().AddComponent<engine::MeshRenderer>(mesh, material);
    renderer.offset = offset;
    renderer.size = size;
}

// A child object holding one mesh, for a model that is shown and hidden on its own or needs a turn.
GameObject& AddModel(Transform& parent, const char* name, MeshKind mesh, const MaterialRef& material,
                     Vector3 position, Vector3 size, Quaternion rotation = Quaternion::identity()) {
    GameObject& model = parent.gameObject().scene().CreateGameObject(name, &parent);
    model.transform().SetLocalPosition(position);
    model.transform().SetLocalRotation(rotation);
    AddMesh(model.transform(), mesh, material, Vector3::zero(), size);
    return model;
}

// A pickaxe along the grip's forward (the handle), its head across the handle in the swing plane with its
// points bent back towards the hand; the head's middle sits where the tool meets the ground.
GameObject& AddPickaxe(Transform& grip, int index, const Look& look) {
    GameObject& pickaxe =
        grip.gameObject().scene().CreateGameObject("Pickaxe" + std::to_string(index), &grip);
    const float grow = 1.0f + 0.08f * static_cast<float>(index);
    // The cylinder runs along its own y: turned so that y runs along the grip's forward.
    AddModel(pickaxe.transform(), "Handle", MeshKind::Cylinder, look.handle, {0, 0, 0.36f},
             {0.06f, 0.82f, 0.06f}, Quaternion::Euler(90, 0, 0));
    // The head mesh runs along its x and bows towards its +y: x across the handle (the grip's y), +y out
    // along the handle.
    AddModel(pickaxe.transform(), "Head", MeshKind::PickaxeHead,
             look.pickaxeHeads[static_cast<std::size_t>(index)], {0, 0, 0.72f},
             {0.55f * grow, 0.18f * grow, 0.1f * grow}, Quaternion::LookRotation({1, 0, 0}, {0, 0, 1}));
    return pickaxe;
}

void BuildMiner(GameObject& root, const Look& look,
                const std::shared_ptr<const engine::AnimatorController>& controller) {
    root.transform().SetLocalScale({kMinerScale, kMinerScale, kMinerScale});
    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetController(controller);

    // The drawn parts hang under a figure of their own, which the window's crew spacing may shift off the
    // miner's place so that neighbours do not stand inside each other.
    GameObject& figure = root.scene().CreateGameObject("Figure", &root.transform());
    const CharacterParts parts = BuildCharacterParts(figure);
    AddMesh(*parts.body, MeshKind::Box, look.shirt, {0, 0.22f, 0}, {0.38f, 0.46f, 0.24f});
    AddMesh(*parts.head, MeshKind::Box, look.skin, {0, 0.14f, 0}, {0.27f, 0.27f, 0.27f});
    for (Transform* arm : {parts.leftArm, parts.rightArm})
        AddMesh(*arm, MeshKind::Box, look.shirt, {0, -0.17f, 0}, {0.1f, 0.36f, 0.1f});
    for (Transform* leg : {parts.leftLeg, parts.rightLeg}) {
        AddMesh(*leg, MeshKind::Box, look.trousers, {0, -0.2f, 0}, {0.14f, 0.4f, 0.16f});
        AddModel(*leg, "Boot", MeshKind::Box, look.boots, {0, -0.41f, 0.03f}, {0.15f, 0.08f, 0.22f});
    }
    auto& poser = root.AddComponent<CharacterPoser>();
    poser.parts = parts;
    poser.strikePhase = Miner::kHitFraction;  // the pickaxe is lowest where the hit lands
    poser.SetAnimator(&animator);

    auto& miner = root.AddComponent<Miner>();
    miner.groundLayers = mine_scene::kGroundMask;
    miner.animator = &animator;
    miner.level = Miner::kHireLevel;
    for (int i = 0; i < kPickaxeCount; ++i) {
        GameObject& pickaxe = AddPickaxe(*parts.pickaxe, i, look);
        pickaxe.SetActive(i == 0);
        miner.pickaxes.push_back(&pickaxe);
    }
    // Level 1 a hard hat, 2 a tool belt, 3 a backpack, 4 shoulder pads. The fifth (a lamp on the hat) is
    // level 5's own, but models show only below the last entry: level 5 shows the gloves.
    const std::array<GameObject*, kModelCount> models = {
        &AddModel(*parts.head, "HardHat", MeshKind::Cylinder, look.models[0], {0, 0.3f, 0},
                  {0.34f, 0.1f, 0.34f}),
        &AddModel(*parts.body, "ToolBelt", MeshKind::Box, look.models[1], {0, 0.03f, 0},
                  {0.41f, 0.08f, 0.27f}),
        &AddModel(*parts.body, "Backpack", MeshKind::Box, look.models[2], {0, 0.25f, -0.19f},
                  {0.3f, 0.34f, 0.14f}),
        &AddModel(*parts.body, "ShoulderPads", MeshKind::Box, look.models[3], {0, 0.45f, 0},
                  {0.52f, 0.07f, 0.26f}),
        &AddModel(*parts.head, "Lamp", MeshKind::Box, look.models[4], {0, 0.28f, 0.16f},
                  {0.09f, 0.07f, 0.05f}),
    };
    for (GameObject* model : models) {
        model->SetActive(false);
        miner.models.push_back(model);
    }
    miner.glove1 =
        &AddModel(*parts.leftArm, "Glove1", MeshKind::Box, look.glove, {0, -0.36f, 0}, {0.13f, 0.11f, 0.13f});
    miner.glove2 = &AddModel(*parts.rightArm, "Glove2", MeshKind::Box, look.glove, {0, -0.36f, 0},
                             {0.13f, 0.11f, 0.13f});
    miner.glove1->SetActive(false);
    miner.glove2->SetActive(false);
}

}  // namespace

engine::ObjectTemplate MinerTemplate() {
    // Shared by every copy: the look's materials and the animator's states.
    auto look = std::make_shared<const Look>(MakeLook());
    std::shared_ptr<const engine::AnimatorController> controller = MinerAnimatorController();
    return {"Miner", [look, controller](GameObject& root) { BuildMiner(root, *look, controller); }};
}

Objects Build(engine::Scene& scene) {
    Objects objects;
    GameObject& point = scene.CreateGameObject("MergePosition");
    point.transform().SetPosition(kMergePoint);
    objects.mergePoint = &point.transform();

    auto& roster = scene.CreateGameObject("MinersController").AddComponent<MinersController>();
    roster.minerPrefab = MinerTemplate();
    roster.mergePosition = objects.mergePoint;
    objects.roster = &roster;
    return objects;
}

}  // namespace miner_scene
