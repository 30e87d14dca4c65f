#include "scene/SurroundingsScene.h"

#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "mine/CameraController.h"
#include "scene/DepthReadout.h"
#include "scene/DepthScenery.h"
#include "scene/ShaftRails.h"

namespace surroundings_scene {
namespace {

using engine::Color;
using engine::GameObject;
using engine::MaterialRef;
using engine::MeshKind;
using engine::NewMaterial;
using engine::Vector3;

constexpr float h = mine_scene::kLayerHeight;
// Where the walls meet: the left wall reaches behind the right one, which stops at the left one's face.
constexpr float kJoinZ = kRightWallZ - kWallThickness;

// Rock of each stratum, a light and a dark layer, and the stones set into it: soil, clay, sandstone, grey
// stone, slate, red rock, basalt with amethyst, and the deep rock with its crystals.
struct Stratum {
    Color light, dark, stone;
};
constexpr Stratum kStrata[] = {
    {{0.46f, 0.33f, 0.21f, 1}, {0.41f, 0.29f, 0.18f, 1}, {0.58f, 0.55f, 0.50f, 1}},
    {{0.60f, 0.38f, 0.23f, 1}, {0.54f, 0.33f, 0.20f, 1}, {0.42f, 0.28f, 0.18f, 1}},
    {{0.68f, 0.55f, 0.36f, 1}, {0.61f, 0.49f, 0.31f, 1}, {0.50f, 0.40f, 0.28f, 1}},
    {{0.47f, 0.46f, 0.45f, 1}, {0.41f, 0.40f, 0.40f, 1}, {0.28f, 0.28f, 0.30f, 1}},
    {{0.34f, 0.37f, 0.43f, 1}, {0.29f, 0.32f, 0.38f, 1}, {0.55f, 0.60f, 0.66f, 1}},
    {{0.52f, 0.25f, 0.19f, 1}, {0.46f, 0.22f, 0.17f, 1}, {0.30f, 0.15f, 0.12f, 1}},
    {{0.25f, 0.24f, 0.26f, 1}, {0.21f, 0.20f, 0.22f, 1}, {0.58f, 0.30f, 0.70f, 1}},
    {{0.22f, 0.20f, 0.31f, 1}, {0.18f, 0.16f, 0.26f, 1}, {0.35f, 0.80f, 0.92f, 1}},
};

// A mesh drawn by the object itself: a look of several parts is one object.
engine::MeshRenderer& AddPart(GameObject& object, MeshKind mesh, Vector3 center, Vector3 size,
                              MaterialRef material) {
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(mesh);
    renderer.SetMaterial(std::move(material));
    renderer.offset = center;
    renderer.size = size;
    return renderer;
}

GameObject& Child(GameObject& parent, const char* name, Vector3 localPosition) {
    GameObject& child = parent.scene().CreateGameObject(name, &parent.transform());
    child.transform().SetLocalPosition(localPosition);
    return child;
}

// Rails hanging from their object's position `height` down, with rungs at the given heights under it; one
// look per conveyor tier, all but the first hidden, as a rail segment has.
ShaftRails& BuildRails(engine::Scene& scene, const char* name, Vector3 top, float height,
                       const std::vector<float>& rungsBelow, const transport_scene::Materials& m) {
    GameObject& object = scene.CreateGameObject(name);
    object.transform().SetPosition(top);
    auto& rails = object.AddComponent<ShaftRails>();
    for (int i = 0; i < transport_scene::kModelTiers; ++i) {
        GameObject& tier = Child(object, ("Tier" + std::to_string(i)).c_str(), Vector3::zero());
        const float thick = 0.06f + 0.01f * static_cast<float>(i);
        for (float x : {-0.3f, 0.3f})
            AddPart(tier, MeshKind::Box, {x, -height / 2, 0}, {thick, height, thick}, m.tiers[i]);
        for (float below : rungsBelow)
            AddPart(tier, MeshKind::Box, {0, -below, 0.02f}, {0.66f, 0.06f, 0.04f}, m.tiers[i]);
        if (i > 0) tier.SetActive(false);
        rails.models.push_back(&tier);
    }
    return rails;
}

// One layer of the shaft's walls, its object at the layer's top: the two faces, a timber ledge along each
// at the layer's top, and stones set into them.
DepthScenery::Band BuildBand(GameObject& band, const MaterialRef& timber) {
    DepthScenery::Band made;
    made.root = &band.transform();
    const float leftLength = kWallsNear - kJoinZ;
    const float rightLength = kLeftWallX + kWallsNear;
    made.rock.push_back(&AddPart(band, MeshKind::Box,
                                 {kLeftWallX + kWallThickness / 2, -h / 2, (kJoinZ + kWallsNear) / 2},
                                 {kWallThickness, h, leftLength}, nullptr));
    made.rock.push_back(&AddPart(band, MeshKind::Box,
                                 {(kLeftWallX - kWallsNear) / 2, -h / 2, kRightWallZ - kWallThickness / 2},
                                 {rightLength, h, kWallThickness}, nullptr));
    // The sun falls into the shaft's corner: each wall's shadow goes into the rock behind the other, never
    // onto anything seen, so the rock is left out of the shadow map (the ledges and stones still cast).
    for (engine::MeshRenderer* rock : made.rock) rock->castsShadows = false;
    AddPart(band, MeshKind::Box, {kLeftWallX - 0.07f, -0.09f, (kRightWallZ + kWallsNear) / 2},
            {0.14f, 0.18f, kWallsNear - kRightWallZ}, timber);
    AddPart(band, MeshKind::Box, {(kLeftWallX - kWallsNear) / 2, -0.09f, kRightWallZ + 0.07f},
            {rightLength, 0.18f, 0.14f}, timber);
    // Stones stand half out of the faces, between the ledges.
    for (int s = 0; s < 2 * kStonesPerWall; ++s) {
        GameObject& stone = Child(band, "Stone", Vector3::zero());
        DepthScenery::Stone placed;
        placed.mesh = &AddPart(stone, MeshKind::Rock, Vector3::zero(), Vector3::one(), nullptr);
        if (s < kStonesPerWall) {
            placed.low = {kLeftWallX, -h + 0.5f, kRightWallZ + 0.5f};
            placed.high = {kLeftWallX, -0.6f, kWallsNear - 2};
        } else {
            placed.low = {-kWallsNear + 2, -h + 0.5f, kRightWallZ};
            placed.high = {kLeftWallX - 0.5f, -0.6f, kRightWallZ};
        }
        made.stones.push_back(placed);
    }
    return made;
}

// The surface around the shaft's corner: grass on the ground behind both walls, out to the horizon's fog,
// and a few trees.
void BuildSurface(engine::Scene& scene) {
    const MaterialRef grass = NewMaterial("Grass", {0.36f, 0.56f, 0.24f, 1});
    const MaterialRef trunk = NewMaterial("Tree trunk", {0.36f, 0.24f, 0.14f, 1});
    const MaterialRef leaves = NewMaterial("Tree leaves", {0.20f, 0.42f, 0.18f, 1});
    GameObject& ground = scene.CreateGameObject("Surface");
    ground.transform().SetPosition({0, kSurfaceY, 0});
    // A little over the layers' top, so that the walls' tops lie inside it; the first floor is dug below.
    constexpr float top = 0.03f, depth = 0.3f;
    // Left of the line the left wall's face continues back along, and right of it behind the right wall:
    // the one seam between them runs straight back from the shaft's corner.
    const float back = -kGroundReach;
    // Flat on top, the ground shadows nothing: it only receives.
    AddPart(ground, MeshKind::Box,
            {(kLeftWallX + kGroundReach) / 2, top - depth / 2, (back + kWallsNear) / 2},
            {kGroundReach - kLeftWallX, depth, kWallsNear - back}, grass)
        .castsShadows = false;
    AddPart(ground, MeshKind::Box, {(kLeftWallX - kWallsNear) / 2, top - depth / 2, (kRightWallZ + back) / 2},
            {kLeftWallX + kWallsNear, depth, kRightWallZ - back}, grass)
        .castsShadows = false;
    // Either side of the view's middle, clear of the conveyor and its storage.
    constexpr Vector3 kTrees[] = {{9.2f, 0, -2.1f}, {14.1f, 0, -4.2f},  {2.8f, 0, -9.9f},  {5.3f, 0, -14.5f},
                                  {0.7f, 0, -9.2f}, {17.0f, 0, -14.1f}, {15.6f, 0, -19.8f}};
    for (std::size_t i = 0; i < std::size(kTrees); ++i) {
        const float grow = 1.0f + 0.15f * static_cast<float>(i % 3);
        GameObject& tree = Child(ground, "Tree", kTrees[i]);
        AddPart(tree, MeshKind::Cylinder, {0, top + 0.8f * grow, 0}, {0.35f, 1.6f * grow, 0.35f}, trunk);
        AddPart(tree, MeshKind::Rock, {0, top + 2.1f * grow, 0}, Vector3{1.9f, 1.7f, 1.9f} * grow, leaves);
    }
}

}  // namespace

Objects Build(engine::Scene& scene, const mine_scene::Objects& mine,
              const transport_scene::Materials& tiers) {
    Objects objects;

    // The sun comes from behind the camera's right, so that the shaft's walls throw their shadows away
    // from the floor and the column throws its own onto the walls behind it.
    GameObject& sunObject = scene.CreateGameObject("Sun");
    sunObject.transform().SetRotation(
        engine::Quaternion::LookRotation(Vector3{0.6f, -1.0f, -0.2f}.Normalized()));
    objects.sun = &sunObject.AddComponent<engine::Light>();

    engine::Camera& camera = *mine.camera;
    camera.fogStart = kFogStart;
    camera.fogEnd = kFogEnd;

    BuildSurface(scene);

    auto& scenery = scene.CreateGameObject("DepthScenery").AddComponent<DepthScenery>();
    objects.scenery = &scenery;
    scenery.follow = &mine.cameraRig->transform();
    scenery.camera = &camera;
    scenery.surfaceY = kSurfaceY;
    scenery.layerHeight = h;
    scenery.reachAbove = kReachAbove;
    scenery.floorsPerStratum = kFloorsPerStratum;
    for (const Stratum& s : kStrata) {
        scenery.rock.push_back(NewMaterial("Rock light", s.light));
        scenery.rock.push_back(NewMaterial("Rock dark", s.dark));
        scenery.stones.push_back(NewMaterial("Stone", s.stone));
    }
    GameObject& bands = scene.CreateGameObject("ShaftBands");
    bands.transform().SetPosition({0, kSurfaceY, 0});
    scenery.bandsParent = &bands.transform();
    const MaterialRef timber = NewMaterial("Timber", {0.40f, 0.27f, 0.15f, 1});
    for (int j = 0; j < kBands; ++j) {
        GameObject& band = Child(bands, "Band", {0, -static_cast<float>(j) * h, 0});
        scenery.bands.push_back(BuildBand(band, timber));
    }

    // The rails: from their head under the storage to the surface, and down the shaft with the bands.
    const Vector3 line = transport_scene::kRailPosition;
    const float head = transport_scene::kStartRailY;
    constexpr float rungStep = h / kRungsPerLayer;
    std::vector<float> rungs;
    for (float y = kSurfaceY + rungStep / 2; y < head; y += rungStep) rungs.push_back(head - y);
    objects.surfaceRails =
        &BuildRails(scene, "SurfaceRails", {line.x, head, line.z}, head - kSurfaceY, rungs, tiers);
    rungs.clear();
    for (int r = 0; r < kBands * kRungsPerLayer; ++r)
        rungs.push_back((static_cast<float>(r) + 0.5f) * rungStep);
    objects.rails = &BuildRails(scene, "ShaftRails", Vector3::zero(), kBands * h, rungs, tiers);
    objects.rails->transform().SetParent(&bands.transform(), false);
    objects.rails->transform().SetLocalPosition({line.x, 0, line.z});

    GameObject& canvas = scene.CreateGameObject("DepthCanvas");
    auto& label = Child(canvas, "DepthText", Vector3::zero()).AddComponent<engine::ui::TextLabel>();
    label.rect = {{0, 1}, {150, -40}, {260, 40}};
    label.fontSize = 28;
    label.alignment = engine::ui::TextAlignment::Left;
    label.color = {0.95f, 0.88f, 0.70f, 1};
    auto& readout = canvas.AddComponent<DepthReadout>();
    readout.label = &label;
    readout.freshDepth = LevelSettings::startCellsY;
    readout.layerHeight = h;
    objects.readout = &readout;
    return objects;
}

}  // namespace surroundings_scene
