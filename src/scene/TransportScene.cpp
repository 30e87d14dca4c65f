#include "scene/TransportScene.h"

#include <cmath>
#include <string>

#include "economy/LabelText.h"
#include "economy/PieceLimits.h"
#include "engine/effects/FeedbackPlayer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/PortableMath.h"
#include "engine/ui/TextLabel.h"
#include "transport/ConeyorRail.h"
#include "transport/Conveyor.h"
#include "transport/ConveyorBucket.h"
#include "transport/ConveyorStorage.h"
#include "transport/Minecart.h"

namespace transport_scene {
namespace {

using engine::GameObject;
using engine::MaterialRef;
using engine::MeshKind;
using engine::Transform;
using engine::Vector3;

using engine::NewMaterial;

// Payments this close together add into one rising "+X$".
constexpr float kPaymentMergeWithin = 0.35f;

GameObject& Child(GameObject& parent, const char* name, Vector3 localPosition) {
    GameObject& child = parent.scene().CreateGameObject(name, &parent.transform());
    child.transform().SetLocalPosition(localPosition);
    return child;
}

// A mesh of that size centred at `center`, drawn by the object itself: a look of several parts is one
// object, which keeps the rails that every batch adds cheap.
void AddPart(GameObject& object, MeshKind mesh, Vector3 center, Vector3 size, MaterialRef material) {
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(mesh);
    renderer.SetMaterial(std::move(material));
    renderer.offset = center;
    renderer.size = size;
}

// One empty child per tier for the parts of that tier's look; all but the first start hidden.
std::vector<GameObject*> AddTiers(GameObject& parent, const Materials& m,
                                  void (*build)(GameObject& tier, const Materials& m, int index)) {
    std::vector<GameObject*> tiers;
    for (int i = 0; i < kModelTiers; ++i) {
        GameObject& tier = Child(parent, ("Tier" + std::to_string(i)).c_str(), Vector3::zero());
        build(tier, m, i);
        if (i > 0) tier.SetActive(false);
        tiers.push_back(&tier);
    }
    return tiers;
}

engine::ui::TextLabel& AddWorldLabel(GameObject& parent, Vector3 localPosition, const char* text) {
    GameObject& object = Child(parent, "Label", localPosition);
    auto& label = object.AddComponent<engine::ui::TextLabel>();
    label.placement = engine::ui::Placement::World;
    label.rect.size = {180, 50};
    label.fontSize = 34;
    label.plate = {0.05f, 0.04f, 0.03f, 0.55f};
    label.SetText(text);
    return label;
}

// An open box: floor and four low walls, its origin on the floor's underside. Higher tiers are a little
// larger, as they carry more.
void BucketTier(GameObject& tier, const Materials& m, int index) {
    const float grow = 1.0f + 0.04f * static_cast<float>(index);
    const float w = 0.9f * grow, d = 0.5f * grow, h = 0.3f * grow, t = 0.04f;
    const MaterialRef& material = m.tiers[index];
    AddPart(tier, MeshKind::Box, {0, t / 2, 0}, {w, t, d}, material);
    AddPart(tier, MeshKind::Box, {0, h / 2, d / 2 - t / 2}, {w, h, t}, material);
    AddPart(tier, MeshKind::Box, {0, h / 2, -d / 2 + t / 2}, {w, h, t}, material);
    AddPart(tier, MeshKind::Box, {-w / 2 + t / 2, h / 2, 0}, {t, h, d}, material);
    AddPart(tier, MeshKind::Box, {w / 2 - t / 2, h / 2, 0}, {t, h, d}, material);
}

// A segment's tiers draw nothing: segments are laid 0.75 apart per three layers (2.42 each), so they
// cannot reach the floor; the rails down the shaft are drawn whole by the scenery (SurroundingsScene).
void RailTier(GameObject& /*tier*/, const Materials& /*m*/, int /*index*/) {}

// A house round the loop's columns with a roof, on a sill across the headframe (LoopFrame), whose posts
// and braces stand inside it; it grows with the tier.
void StorageTier(GameObject& tier, const Materials& m, int index) {
    const float grow = 1.0f + 0.06f * static_cast<float>(index);
    const Vector3 body{1.0f * grow, 1.0f * grow, 1.5f * grow};
    AddPart(tier, MeshKind::Box, {0, body.y / 2, 0}, body, m.tiers[index]);
    AddPart(tier, MeshKind::Box, {0, body.y + 0.08f, 0}, {body.x + 0.15f, 0.16f, body.z + 0.15f},
            m.storageRoof);
    AddPart(tier, MeshKind::Box, {0, -0.06f, 0}, {body.x + 0.3f, 0.12f, 0.14f}, m.frame);
}

// The headframe that carries the loop: two posts up the loop's middle, between its columns where no bucket
// passes, from below its foot to the axle of the head wheels its top turns on (outside the buckets'
// width), with a tail pair at the foot, and rungs and braces between the posts. It rides with the loop as the
// mine goes down; drawn only, nothing hits it.
void LoopFrame(GameObject& loop, const Materials& m) {
    constexpr float middleZ = (kLoopFrontZ + kLoopBackZ) / 2;
    constexpr float wheelSize = kLoopFrontZ - kLoopBackZ;  // the columns ride on the wheels' rims
    constexpr float axle = 0.12f;                          // under the buckets' floor as they turn
    constexpr float height = kLoopHeight + kLoopTopRaise;
    GameObject& frame = Child(loop, "LoopFrame", {kLoopX, kLoopBottomY - kLoopParentY, middleZ});
    const float bottom = -axle - 0.3f, top = height - axle + 0.1f;
    for (float x : {-kFramePostX, kFramePostX}) {
        AddPart(frame, MeshKind::Box, {x, (bottom + top) / 2, 0}, {0.11f, top - bottom, 0.11f}, m.frame);
        for (float y : {-axle, height - axle})
            AddPart(frame, MeshKind::Wheel, {x + std::copysign(kWheelOut, x), y, 0},
                    {0.07f, wheelSize, wheelSize}, m.cartWheel);
    }
    for (float y : {-axle, height - axle})
        AddPart(frame, MeshKind::Box, {0, y, 0}, {2 * (kFramePostX + kWheelOut), 0.07f, 0.07f}, m.cartWheel);
    // Rungs, and a brace across each panel between them, leaning one way then the other.
    constexpr float panel = 1.2f;
    const float lean = std::atan2(panel, 2 * kFramePostX) * engine::kRad2Deg;
    const float brace = std::hypot(panel, 2 * kFramePostX);
    int n = 0;
    for (float y = 0.9f; y < height - 0.6f; y += panel, ++n) {
        AddPart(frame, MeshKind::Box, {0, y, 0}, {2 * kFramePostX, 0.06f, 0.06f}, m.frame);
        if (y + panel >= height - 0.6f) break;
        GameObject& diagonal = Child(frame, "Brace", {0, y + panel / 2, 0});
        diagonal.transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, n % 2 == 0 ? lean : -lean));
        AddPart(diagonal, MeshKind::Box, Vector3::zero(), {brace, 0.05f, 0.05f}, m.frame);
    }
}

// A tub on four wheels, its origin on the ground between the wheels; forward is +z.
void CartTier(GameObject& tier, const Materials& m, int index) {
    const float grow = 1.0f + 0.05f * static_cast<float>(index);
    AddPart(tier, MeshKind::Box, {0, 0.28f, 0}, {0.7f * grow, 0.32f, 1.0f * grow}, m.tiers[index]);
    for (float x : {-0.38f, 0.38f}) {
        for (float z : {-0.32f, 0.32f}) {
            AddPart(tier, MeshKind::Wheel, {x * grow, 0.13f, z * grow}, {0.1f, 0.26f, 0.26f}, m.cartWheel);
        }
    }
}

engine::ObjectTemplate BucketTemplate(const Materials& m) {
    return {"Bucket", [m](GameObject& o) {
                auto& bucket = o.AddComponent<ConveyorBucket>();
                bucket.pooltag = PoolTag::Bucket;
                auto& feedback = o.AddComponent<engine::FeedbackPlayer>();
                feedback.floatingText.text = "+1$";
                feedback.floatingText.direction = {0, 1.2f, 0};
                feedback.floatingText.offset = {0, 0.5f, 0};
                feedback.floatingText.duration = 1.0f;
                feedback.floatingText.fontSize = 40;
                feedback.floatingText.color = {0.55f, 1.0f, 0.45f, 1};
                // Payments come several a second at the desk: a run of them rises as one sum.
                feedback.floatingText.mergeWithin = kPaymentMergeWithin;
                feedback.floatingText.writeSum = [](std::string& text, float sum) {
                    LabelBuffer buffer;
                    text.assign(WriteIncome(buffer, sum));
                };
                bucket.addResourceFeedback = &feedback;
                // Four slots across the bucket's width, two deep, on its floor.
                bucket.startStackPosition = &Child(o, "Slots", {-0.3f, 0.04f, -0.1f}).transform();
                bucket.models = AddTiers(o, m, BucketTier);
            }};
}

engine::ObjectTemplate RailTemplate(const Materials& m) {
    return {"Rail", [m](GameObject& o) {
                auto& rail = o.AddComponent<ConeyorRail>();
                rail.poolTag = PoolTag::Rail;
                rail.models = AddTiers(o, m, RailTier);
            }};
}

}  // namespace

Materials MakeMaterials() {
    Materials m;
    m.tiers[0] = NewMaterial("Tier wood", {0.58f, 0.40f, 0.22f, 1});
    m.tiers[1] = NewMaterial("Tier iron", {0.56f, 0.58f, 0.62f, 1});
    m.tiers[2] = NewMaterial("Tier copper", {0.85f, 0.50f, 0.25f, 1});
    m.tiers[3] = NewMaterial("Tier gold", {0.96f, 0.80f, 0.22f, 1});
    m.tiers[4] = NewMaterial("Tier crystal", {0.40f, 0.72f, 0.98f, 1});
    m.cartWheel = NewMaterial("Cart wheel", {0.15f, 0.15f, 0.17f, 1});
    m.storageRoof = NewMaterial("Storage roof", {0.62f, 0.18f, 0.14f, 1});
    m.stackTray = NewMaterial("Stack tray", {0.36f, 0.27f, 0.18f, 1});
    m.frame = NewMaterial("Headframe", {0.33f, 0.34f, 0.37f, 1});
    return m;
}

std::vector<PoolSetting> PoolSettings(const Materials& m) {
    // Buckets are taken once and never given back; rails come back once far above the camera (a batch's 6
    // at once in a deep mine, where they lag far behind the floors).
    return {
        {PoolTag::Bucket, BucketTemplate(m), kBucketsKept, kBucketsKept},
        {PoolTag::Rail, RailTemplate(m), 16, 16},
    };
}

Objects Build(engine::Scene& scene, const Materials& m) {
    Objects objects;
    GameObject& conveyorObject = scene.CreateGameObject("Conveyor");
    auto& conveyor = conveyorObject.AddComponent<Conveyor>();
    objects.conveyor = &conveyor;
    conveyor.distanceBetweenBuckets = kBucketSpacing;
    conveyor.bucketsMoveSpeed = kBucketSpeed;
    conveyor.startRailY = kStartRailY;

    // The stack: its parent carries slot 0, the tray the pieces rest on and the size label.
    GameObject& stack = scene.CreateGameObject("DroppedResources");
    stack.transform().SetPosition({0, kStackParentY, 0});
    conveyor.droppedResourceParent = &stack.transform();
    // The pieces stack under it up to the play cap and what a frame adds past it (the minecart unloads one
    // piece at a time): room for them from the start, so that a long game's stack never grows in a frame.
    stack.transform().ReserveChildren(PieceLimits::kStackPlayCap + 64);
    const Vector3 origin = kStackOrigin - Vector3{0, kStackParentY, 0};
    conveyor.droppedResourcePosition = &Child(stack, "DroppedResourcePosition", origin).transform();
    // From the column's face (z -2.45) under the 3 x 5 slots.
    AddPart(Child(stack, "Tray", Vector3::zero()), MeshKind::Box, {origin.x + 0.2f, origin.y - 0.04f, -3.0f},
            {0.8f, 0.08f, 1.1f}, m.stackTray);
    conveyor.capacityText = &AddWorldLabel(stack, {origin.x + 0.2f, origin.y + 0.9f, -3.0f}, "0");
    conveyor.cartMovePosition =
        &Child(stack, "CartMovePosition", kCartMovePosition - Vector3{0, kStackParentY, 0}).transform();

    // The loop's corners and the loading height share the buckets' parent.
    GameObject& loop = scene.CreateGameObject("ConveyorPositions");
    loop.transform().SetPosition({0, kLoopParentY, 0});
    conveyor.positionsParent = &loop.transform();
    auto corner = [&](const char* name, float y, float z) -> Transform* {
        return &Child(loop, name, {kLoopX, y - kLoopParentY, z}).transform();
    };
    conveyor.coneyorDownPosition = corner("ConeyorDownPosition", kLoopBottomY, kLoopFrontZ);
    conveyor.coneyorUpPosition = corner("ConeyorUpPosition", kLoopBottomY + kLoopHeight, kLoopFrontZ);
    conveyor.coneyorUpBackPosition = corner("ConeyorUpBackPosition", kLoopBottomY + kLoopHeight, kLoopBackZ);
    conveyor.coneyorDownBackPosition = corner("ConeyorDownBackPosition", kLoopBottomY, kLoopBackZ);
    conveyor.unloadPosition = corner("UnloadPosition", kLoadingY, kLoopFrontZ);
    conveyor.deskText = &AddWorldLabel(conveyor.unloadPosition->gameObject(), {0.9f, 0.9f, 0}, "0/0");
    LoopFrame(loop, m);

    GameObject& rails = scene.CreateGameObject("RailPosition");
    rails.transform().SetPosition(kRailPosition);
    conveyor.railPosition = &rails.transform();

    GameObject& storageObject = scene.CreateGameObject("ConveyorStorage");
    storageObject.transform().SetPosition(kStoragePosition);
    auto& storage = storageObject.AddComponent<ConveyorStorage>();
    storage.models = AddTiers(storageObject, m, StorageTier);
    objects.storage = &storage;

    // The minecart starts on its circuit point at the start angle, on the fresh mine's top layer, facing
    // along the circuit.
    GameObject& center = scene.CreateGameObject("RotationCenter");
    center.transform().SetPosition(kCircuitCenter);
    objects.rotationCenter = &center.transform();
    const float a = Minecart::kStartAngle;
    const float topOfFirstLayer = mine_scene::kCellParentPosition.y + mine_scene::kLayerHeight;
    GameObject& cartObject = scene.CreateGameObject("Minecart");
    cartObject.transform().SetPositionAndRotation(
        {kCircuitCenter.x + engine::portable::Cos(a) * kCircuitRadius, topOfFirstLayer,
         kCircuitCenter.z + engine::portable::Sin(a) * kCircuitRadius},
        engine::Quaternion::LookRotation({-engine::portable::Sin(a), 0, engine::portable::Cos(a)}));
    auto& cart = cartObject.AddComponent<Minecart>();
    objects.minecart = &cart;
    cart.heightChangeTime = kCartHeightChangeTime;
    cart.groundRaycastLayers = mine_scene::kGroundMask;
    cart.forwardRayPosition = &Child(cartObject, "ForwardRayPosition", {0, 0.6f, 0.45f}).transform();
    cart.downRayPosition = &Child(cartObject, "DownRayPosition", {0, 0.6f, 0}).transform();
    cart.models = AddTiers(cartObject, m, CartTier);
    GameObject& canvas = Child(cartObject, "Canvas", {0, 1.2f, 0});
    cart.canvas = &canvas.transform();
    cart.text = &AddWorldLabel(canvas, Vector3::zero(), "0/0");
    // The cart works down in the floor's holes: its load is not shown through the rock in front of it.
    cart.text->hiddenBehind = mine_scene::kGroundMask;
    cart.text->subject = &cartObject.transform();
    cart.text->subjectOffset = {0, 0.45f, 0};
    cart.unloadRotationTime = kCartUnloadRotationTime;
    cart.rotationCenter = objects.rotationCenter;
    cart.moveSpeed = kCartMoveSpeed;
    cart.resPosition = &Child(cartObject, "ResPosition", {-0.2f, 0.2f, -0.3f}).transform();
    cart.collectTime = kCartCollectTime;
    cart.rotationRaduis = kCircuitRadius;
    cart.angularSpeed = kCircuitAngularSpeed;
    cart.rotationSpeed = kCartTurnSpeed;
    cart.xSize = kCartRow;
    cart.zSize = kCartRows;
    cart.positionMultipler = kCartSlotStep;
    return objects;
}

}  // namespace transport_scene
