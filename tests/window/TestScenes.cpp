/*
 * Builds small fixed scenes in code for the window tests, which draw them and compare pixels,
 * positions or draw counts. The helpers at the top each create one object with its component and
 * return a reference to it, or nothing for the sun; the builders below place those objects with
 * literal numbers. The scene holds everything created, so the pointers handed back in BoxScene and
 * UiScene only point into it. Each builder opens a BuildScope first and keeps it until it returns,
 * so all its objects are made inside that scope. Tests rely on exact places and colours here, so
 * moving an object can break a check elsewhere.
 */
#include "window/TestScenes.h"

#include <memory>
#include <string>

#include "engine/effects/FeedbackPlayer.h"
#include "engine/math/Quaternion.h"

namespace {
using engine::Color;
using engine::MeshKind;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Vector3;

// Each call makes a separate material, even for equal colours. To share one between meshes, keep
// the returned reference and pass it on, as the cells do with dirt.
engine::MaterialRef MakeMaterial(const char* name, Color color) {
    return std::make_shared<engine::Material>(engine::Material{name, color});
}

// Position and scale are local to the parent when one is given. Parents here stay unscaled and
// carry only a place or a turn, so a part's scale is its own size and does not stretch its
// siblings.
MeshRenderer& AddMesh(engine::Scene& scene, const char* name, MeshKind kind, engine::MaterialRef material,
                      Vector3 position, Vector3 scale = Vector3::one(), engine::Transform* parent = nullptr) {
    auto& object = scene.CreateGameObject(name, parent);
    object.transform().SetLocalPosition(position);
    object.transform().SetLocalScale(scale);
    return object.AddComponent<MeshRenderer>(kind, std::move(material));
}

engine::Camera& AddCamera(engine::Scene& scene, Vector3 position, Quaternion rotation, Color background) {
    auto& object = scene.CreateGameObject("Camera");
    object.transform().SetPositionAndRotation(position, rotation);
    auto& camera = object.AddComponent<engine::Camera>();
    camera.backgroundColor = background;
    return camera;
}

// Only the rotation is given, since the direction of the light is what the scenes depend on; the
// light's other settings keep their defaults.
void AddSun(engine::Scene& scene, Quaternion rotation) {
    auto& object = scene.CreateGameObject("Sun");
    object.transform().SetRotation(rotation);
    object.AddComponent<engine::Light>();
}
}  // namespace

// The floor's top lies at y = 0: its centre is at -0.25 and it is 0.5 thick. The red box is 2 high
// with its centre at y = 1, so it stands on the floor, with its front face at z = -0.75. The
// picture tests sample points worked out from these numbers.
BoxScene BuildBoxScene(engine::Scene& scene) {
    engine::Scene::BuildScope scope(scene);
    BoxScene s;
    s.camera = &AddCamera(scene, {0, 4, -10}, Quaternion::Euler(20, 0, 0), {0.55f, 0.7f, 0.85f, 1});
    AddSun(scene, Quaternion::Euler(50, 30, 0));  // down and to the right, away from the camera
    s.floor = &AddMesh(scene, "Floor", MeshKind::Box, MakeMaterial("floor", {0.7f, 0.7f, 0.7f, 1}),
                       {0, -0.25f, 0}, {12, 0.5f, 12});
    s.redBox = &AddMesh(scene, "Red", MeshKind::Box, MakeMaterial("red", {0.9f, 0.15f, 0.1f, 1}), {2, 1, 0},
                        {1.5f, 2, 1.5f});
    // With the default scale of one this box spans x -3 to -2, y 0 to 1 and z 0.5 to 1.5. The
    // shadow test samples the floor just behind and to the right of it, at (-1.85, 0, 1.75), so
    // its place and the sun's angles must change together.
    AddMesh(scene, "Blue", MeshKind::Box, MakeMaterial("blue", {0.15f, 0.3f, 0.9f, 1}), {-2.5f, 0.5f, 1});
    return s;
}

// Fills the caller's UiScene instead of returning one, because the button's listener keeps a
// reference to it. The object must stay at the same address for as long as the button can be
// clicked.
void BuildUiScene(engine::Scene& scene, UiScene& ui) {
    engine::Scene::BuildScope scope(scene);
    AddCamera(scene, {0, 0, -10}, Quaternion::identity(), kUiBackground);

    auto& buttonObject = scene.CreateGameObject("Button");
    auto& image = buttonObject.AddComponent<engine::ui::Image>(kButtonColor);
    image.rect = {{0.5f, 0}, {0, 200}, {400, 140}};  // bottom middle
    ui.button = &buttonObject.AddComponent<engine::ui::Button>();
    // The button takes the image's rectangle, so the area that reacts is the area that is drawn.
    ui.button->rect = image.rect;
    ui.button->onClick.AddListener([&ui] { ++ui.clicks; });
    auto& caption =
        scene.CreateGameObject("Caption", &buttonObject.transform()).AddComponent<engine::ui::TextLabel>();
    caption.rect = {{0.5f, 0.5f}, {0, 0}, {400, 140}};
    caption.fontSize = 56;
    caption.SetText("PRESS");

    auto& half = scene.CreateGameObject("HalfImage").AddComponent<engine::ui::Image>(Color{1, 1, 1, 0.5f});
    half.rect = {{0, 1}, {200, -300}, {300, 300}};  // upper left
    ui.halfImage = &half;

    auto& label = scene.CreateGameObject("Label").AddComponent<engine::ui::TextLabel>();
    label.rect = {{0.5f, 1}, {0, -80}, {680, 100}};  // along the top
    label.fontSize = 64;
    label.color = {1, 0.85f, 0.2f, 1};
    label.SetText("Money 1.25K $");
    ui.label = &label;
}

// A crowded scene with a bit of everything: lit meshes, fog, a world label, a floating text and a
// panel of buttons. The showcase test expects more than 20 interface quads from it, and the
// allocation test runs it for many frames.
void BuildShowcaseScene(engine::Scene& scene) {
    engine::Scene::BuildScope scope(scene);
    auto& camera =
        AddCamera(scene, {0.3f, 4.6f, -9.0f}, Quaternion::Euler(30, 0, 0), {0.09f, 0.08f, 0.1f, 1});
    camera.fieldOfView = 60;
    camera.fogStart = 12;
    camera.fogEnd = 30;
    AddSun(scene, Quaternion::Euler(55, 35, 0));

    // A column of layers of 5 x 5 cells 1.1 apart, 2.42 high, the top one highlighted.
    auto dirt = MakeMaterial("dirt", {0.55f, 0.38f, 0.24f, 1});
    auto floorCells = MakeMaterial("floor", {0.78f, 0.6f, 0.32f, 1});
    auto& cells = scene.CreateGameObject("Cells");
    // Columns run from x -2.2 to 2.2 and rows from z 2.2 to -2.2, so the 5 x 5 grid is centred on
    // the origin. The cells' tops in the first layer are at y = -0.85, the height at which the
    // cart and the miner are placed.
    cells.transform().SetPosition({-2.2f, -0.85f, 2.2f});
    for (int layer = 0; layer < 6; ++layer) {
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k) {
                // Leaves out the cells where j + k is 1 or 5, six in all, so the top layer has 19
                // of its 25 and the layer below shows through the holes.
                if (layer == 0 && (j + k) % 4 == 1) continue;  // a few dug out already
                auto& cell =
                    AddMesh(scene, "Cell", MeshKind::Box, layer == 0 ? floorCells : dirt,
                            {1.1f * j, -2.42f * layer, -1.1f * k}, Vector3::one(), &cells.transform());
                // The offset is half the height of 2.42, so the box hangs below its origin. Layers
                // are also 2.42 apart, which makes them meet without a gap.
                cell.offset = {0, -1.21f, 0};  // the cell's origin is its top face's centre here
                cell.size = {1.1f, 2.42f, 1.1f};
            }
        }
    }

    // Pieces in three colours lying on the floor.
    const Color pieceColors[] = {{0.35f, 0.75f, 0.3f, 1}, {0.6f, 0.62f, 0.66f, 1}, {0.15f, 0.14f, 0.16f, 1}};
    for (int i = 0; i < 9; ++i) {
        auto& piece = AddMesh(scene, "Piece", MeshKind::Rock, MakeMaterial("piece", pieceColors[i % 3]),
                              {-1.6f + 0.45f * i, -0.75f, -1.4f + 0.2f * (i % 4)}, {0.28f, 0.28f, 0.28f});
        piece.transform().SetRotation(Quaternion::Euler(0, 37.0f * i, 0));
    }

    // A minecart: a box on four wheels, with its load label.
    auto& cart = scene.CreateGameObject("Minecart");
    cart.transform().SetPosition({1.4f, -0.85f, -1.6f});
    auto metal = MakeMaterial("metal", {0.35f, 0.38f, 0.45f, 1});
    AddMesh(scene, "Body", MeshKind::Box, MakeMaterial("cart", {0.75f, 0.3f, 0.2f, 1}), {0, 0.45f, 0},
            {0.9f, 0.5f, 1.2f}, &cart.transform());
    // A wheel's centre is 0.16 up, half its 0.32 height, so it touches the floor the cart stands
    // on.
    for (float x : {-0.47f, 0.47f})
        for (float z : {-0.38f, 0.38f})
            AddMesh(scene, "Wheel", MeshKind::Wheel, metal, {x, 0.16f, z}, {0.08f, 0.32f, 0.32f},
                    &cart.transform());
    auto& load = scene.CreateGameObject("Load", &cart.transform());
    load.transform().SetLocalPosition({0, 1.2f, 0});
    auto& loadLabel = load.AddComponent<engine::ui::TextLabel>();
    // A world label follows its object's transform, so only the size of its rectangle is set; the
    // place comes from the Load object above the cart.
    loadLabel.placement = engine::ui::Placement::World;
    loadLabel.rect.size = {200, 60};
    loadLabel.fontSize = 40;
    loadLabel.SetText("7/10");

    // A miner of parts: body, head, arm with a pickaxe (handle and head).
    auto& miner = scene.CreateGameObject("Miner");
    miner.transform().SetPosition({-0.9f, -0.85f, -1.2f});
    miner.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    auto shirt = MakeMaterial("shirt", {0.2f, 0.45f, 0.85f, 1});
    AddMesh(scene, "Body", MeshKind::Box, shirt, {0, 0.45f, 0}, {0.42f, 0.5f, 0.28f}, &miner.transform());
    AddMesh(scene, "Head", MeshKind::Box, MakeMaterial("skin", {0.95f, 0.75f, 0.55f, 1}), {0, 0.86f, 0},
            {0.3f, 0.3f, 0.3f}, &miner.transform());
    AddMesh(scene, "Helmet", MeshKind::Cylinder, MakeMaterial("helmet", {0.95f, 0.8f, 0.1f, 1}),
            {0, 1.05f, 0}, {0.36f, 0.1f, 0.36f}, &miner.transform());
    // An empty object at the shoulder. Sleeve, handle and pick are its children, so this one
    // rotation swings them together.
    auto& arm = scene.CreateGameObject("Arm", &miner.transform());
    arm.transform().SetLocalPosition({0.27f, 0.62f, 0});
    arm.transform().SetLocalRotation(Quaternion::Euler(-60, 0, 0));
    AddMesh(scene, "Sleeve", MeshKind::Box, shirt, {0, -0.15f, 0}, {0.12f, 0.34f, 0.12f}, &arm.transform());
    // The quarter turn lays the cylinder along z. Centred at 0.25 and 0.7 long, it ends at z =
    // 0.6, where the pick's head sits.
    AddMesh(scene, "Handle", MeshKind::Cylinder, MakeMaterial("wood", {0.55f, 0.35f, 0.18f, 1}),
            {0, -0.3f, 0.25f}, {0.05f, 0.7f, 0.05f}, &arm.transform())
        .transform()
        .SetLocalRotation(Quaternion::Euler(90, 0, 0));
    AddMesh(scene, "Pick", MeshKind::PickaxeHead, metal, {0, -0.3f, 0.6f}, {0.55f, 0.45f, 0.2f},
            &arm.transform())
        .transform()
        .SetLocalRotation(Quaternion::Euler(0, 90, 0));

    // A floating text mid-flight over a cell and the money at the top.
    auto& feedback = scene.CreateGameObject("Feedback").AddComponent<engine::FeedbackPlayer>();
    feedback.transform().SetPosition({0.9f, 0.2f, 0.2f});
    // Long enough that the text is still in flight whenever a picture is taken. The allocation
    // test shortens it so that texts come and go.
    feedback.floatingText.duration = 100;
    feedback.floatingText.SetText("+15$");
    feedback.PlayFeedbacks();
    auto& money = scene.CreateGameObject("Money").AddComponent<engine::ui::TextLabel>();
    money.rect = {{0.5f, 1}, {0, -70}, {600, 90}};
    money.fontSize = 72;
    money.SetText("12.5K");
    auto& bar =
        scene.CreateGameObject("Panel").AddComponent<engine::ui::Image>(Color{0.1f, 0.1f, 0.12f, 0.85f});
    bar.rect = {{0.5f, 0}, {0, 110}, {720, 220}};
    const char* prices[] = {"25", "1.2K", "MAX", "300", "80"};
    for (int i = 0; i < 5; ++i) {
        auto& b = scene.CreateGameObject("Upgrade", &bar.transform());
        auto& face = b.AddComponent<engine::ui::Image>(Color{0.25f, 0.55f, 0.3f, 1});
        // Centres are 144 apart and faces 128 wide, leaving gaps of 16. The last centre is 72 + 4
        // x 144 = 648, so the row ends at 712 of the panel's 720, with the same margin of 8 as on
        // the left.
        face.rect = {{0, 0.5f}, {72.0f + 144.0f * i, 0}, {128, 180}};
        auto& button = b.AddComponent<engine::ui::Button>();
        button.rect = face.rect;
        // The third button, priced MAX, is the one that cannot be pressed.
        button.interactable = i != 2;
        auto& price = scene.CreateGameObject("Price", &b.transform()).AddComponent<engine::ui::TextLabel>();
        price.rect = {{0.5f, 0.3f}, {}, {128, 50}};
        price.fontSize = 34;
        price.SetText(prices[i]);
        auto& stars = scene.CreateGameObject("Stars", &b.transform()).AddComponent<engine::ui::TextLabel>();
        stars.rect = {{0.5f, 0.75f}, {}, {128, 40}};
        stars.fontSize = 26;
        stars.color = {1, 0.85f, 0.2f, 1};
        stars.SetText(i % 2 == 0 ? "\u2605\u2605\u2606" : "\u2605\u2606\u2606");
    }
}

// Draws 25 cells for each layer, all sharing one material and one mesh kind. A test compares 2
// layers with 60, that is 50 cells with 1500, and expects equal draw calls, so giving cells their
// own materials could upset it.
void BuildLayerScene(engine::Scene& scene, int layers) {
    engine::Scene::BuildScope scope(scene);
    auto& camera =
        AddCamera(scene, {0.2f, 4.6f, -9.0f}, Quaternion::Euler(30, 0, 0), {0.09f, 0.08f, 0.1f, 1});
    camera.fogStart = 12;
    camera.fogEnd = 30;
    AddSun(scene, Quaternion::Euler(55, 35, 0));
    auto dirt = MakeMaterial("dirt", {0.55f, 0.38f, 0.24f, 1});
    auto& cells = scene.CreateGameObject("Cells");
    cells.transform().SetPosition({-2.2f, -0.85f, 2.2f});
    for (int layer = 0; layer < layers; ++layer) {
        auto& row = scene.CreateGameObject("Layer", &cells.transform());
        // The sixtieth layer lies 59 x 2.42 = 142.78 below the first, far out of view, which gives
        // the renderer's culling plenty to leave out.
        row.transform().SetLocalPosition({0, -2.42f * layer, 0});
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k) {
                auto& cell = AddMesh(scene, "Cell", MeshKind::Box, dirt, {1.1f * j, 0, -1.1f * k},
                                     Vector3::one(), &row.transform());
                cell.offset = {0, -1.21f, 0};
                cell.size = {1.1f, 2.42f, 1.1f};
            }
        }
    }
}
