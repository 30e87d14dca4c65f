// What the renderer reads of a scene follows activation, enabling and destruction, holds nothing of another
// scene alive beside it, and the batcher draws only what the camera sees, one list per mesh kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/base/ClassState.h"
#include "engine/effects/FeedbackPlayer.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "render/Font.h"
#include "render/SceneBatcher.h"
#include "render/UiBatcher.h"
#include "support/WorldTest.h"

namespace {

using engine::MeshKind;
using engine::MeshRenderer;

class RenderRegistry : public WorldTest {
  protected:
    // Listed where the renderer looks: the scene's active mesh renderers.
    bool IsActive(MeshRenderer& r) {
        const auto& list = scene().ActiveComponents<MeshRenderer>();
        return std::find(list.begin(), list.end(), &r) != list.end();
    }
    std::size_t ActiveCount() { return scene().ActiveComponents<MeshRenderer>().size(); }
};

TEST_F(RenderRegistry, ARendererIsListedWhileActiveAndEnabled) {
    auto& parent = scene().CreateGameObject("Parent");
    auto& r = scene().CreateGameObject("Box", &parent.transform()).AddComponent<MeshRenderer>();
    EXPECT_TRUE(IsActive(r));
    r.SetEnabled(false);
    EXPECT_FALSE(IsActive(r));
    r.SetEnabled(true);
    parent.SetActive(false);  // a parent's deactivation hides the child
    EXPECT_FALSE(IsActive(r));
    parent.SetActive(true);
    EXPECT_TRUE(IsActive(r));
    r.transform().SetParent(nullptr);
    parent.SetActive(false);  // no longer its parent
    EXPECT_TRUE(IsActive(r));
    scene().Destroy(r.gameObject());
    EXPECT_TRUE(IsActive(r));  // drawn until the end of the frame
    scene().FlushDestroyed();
    EXPECT_EQ(ActiveCount(), 0u);
}

TEST_F(RenderRegistry, ObjectsBuiltInactiveAreListedOnceActivated) {
    auto& object = scene().CreateGameObject("Pooled");
    object.SetActive(false);
    auto& r = object.AddComponent<MeshRenderer>(MeshKind::Rock);
    EXPECT_FALSE(IsActive(r));
    object.SetActive(true);
    EXPECT_TRUE(IsActive(r));
    EXPECT_EQ(ActiveCount(), 1u);
}

TEST_F(RenderRegistry, RemovingFromTheMiddleKeepsTheOthersListed) {
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&scene().CreateGameObject("Box").AddComponent<MeshRenderer>());
    renderers[1]->SetEnabled(false);
    renderers[3]->gameObject().SetActive(false);
    renderers[0]->SetEnabled(false);
    for (int i : {2, 4}) EXPECT_TRUE(IsActive(*renderers[static_cast<std::size_t>(i)]));
    EXPECT_EQ(ActiveCount(), 2u);
}

TEST_F(RenderRegistry, WidgetsDrawBySortingOrderThenCreation) {
    auto& a = scene().CreateGameObject("A").AddComponent<engine::ui::Image>();
    auto& b = scene().CreateGameObject("B").AddComponent<engine::ui::Image>();
    auto& c = scene().CreateGameObject("C").AddComponent<engine::ui::TextLabel>();
    a.SetSortingOrder(1);
    using List = std::vector<engine::ui::Widget*>;
    List order;
    engine::ui::Widget::InDrawingOrder(scene(), order);
    EXPECT_EQ(order, (List{&b, &c, &a}));
    b.gameObject().SetActive(false);
    b.gameObject().SetActive(true);  // comes back in its place, not at the end
    engine::ui::Widget::InDrawingOrder(scene(), order);
    EXPECT_EQ(order, (List{&b, &c, &a}));
    c.SetSortingOrder(-1);
    engine::ui::Widget::InDrawingOrder(scene(), order);
    EXPECT_EQ(order, (List{&c, &b, &a}));
}

class Batcher : public WorldTest {
  protected:
    MeshRenderer& Place(MeshKind kind, engine::Vector3 position) {
        auto& object = scene().CreateGameObject("Mesh");
        object.transform().SetPosition(position);
        return object.AddComponent<MeshRenderer>(kind);
    }
};

TEST_F(Batcher, CollectsWhatTheCameraSeesOneListPerKind) {
    auto& camera = scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    for (int i = 0; i < 3; ++i) Place(MeshKind::Box, {static_cast<float>(i), 0, 10});
    Place(MeshKind::Rock, {0, 0, 12});
    Place(MeshKind::Box, {0, 0, -10});     // behind
    Place(MeshKind::Rock, {0, -500, 10});  // far below
    render::SceneBatcher batcher;
    batcher.Collect(scene(), camera.frustum());
    EXPECT_EQ(batcher.instances(MeshKind::Box).size(), 3u);
    EXPECT_EQ(batcher.instances(MeshKind::Rock).size(), 1u);
    EXPECT_TRUE(batcher.instances(MeshKind::Wheel).empty());
    EXPECT_EQ(batcher.visibleCount(), 4u);
    EXPECT_EQ(batcher.culledCount(), 2u);
}

TEST_F(Batcher, ChangingTheMeshMovesTheRendererToThatKind) {
    auto& camera = scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    MeshRenderer& a = Place(MeshKind::Box, {0, 0, 10});
    Place(MeshKind::Box, {1, 0, 10});
    a.SetMesh(MeshKind::Wheel);
    render::SceneBatcher batcher;
    batcher.Collect(scene(), camera.frustum());
    EXPECT_EQ(batcher.instances(MeshKind::Box).size(), 1u);
    EXPECT_EQ(batcher.instances(MeshKind::Wheel).size(), 1u);
    a.SetEnabled(false);
    a.SetMesh(MeshKind::Box);  // a disabled renderer stays undrawn
    batcher.Collect(scene(), camera.frustum());
    EXPECT_EQ(batcher.instances(MeshKind::Box).size(), 1u);
    EXPECT_TRUE(batcher.instances(MeshKind::Wheel).empty());
}

TEST_F(Batcher, AnInstanceCarriesTheOffsetSizeAndMaterialColour) {
    auto& camera = scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    auto& parent = scene().CreateGameObject("Cell");
    parent.transform().SetPosition({1, 2, 10});
    auto& r = scene().CreateGameObject("Box", &parent.transform()).AddComponent<MeshRenderer>();
    r.offset = {0, -1.21f, 0};
    r.size = {1.1f, 2.42f, 1.1f};
    r.SetMaterial(std::make_shared<engine::Material>(engine::Material{"dirt", {0.5f, 0.25f, 0.125f, 1}}));
    render::SceneBatcher batcher;
    batcher.Collect(scene(), camera.frustum());
    ASSERT_EQ(batcher.instances(MeshKind::Box).size(), 1u);
    const render::MeshInstance& m = batcher.instances(MeshKind::Box)[0];
    EXPECT_FLOAT_EQ(m.model[0], 1.1f);   // x axis scaled by size
    EXPECT_FLOAT_EQ(m.model[5], 2.42f);  // y axis
    EXPECT_FLOAT_EQ(m.model[12], 1);
    EXPECT_FLOAT_EQ(m.model[13], 2 - 1.21f);
    EXPECT_FLOAT_EQ(m.model[14], 10);
    EXPECT_FLOAT_EQ(m.color[1], 0.25f);
    // A child of the cell is not scaled by the box's size.
    EXPECT_EQ(parent.transform().lossyScale(), engine::Vector3::one());
}

// Nearest first along the view, whatever order the scene made them in: each kind's solid copies that cast
// shadows, then those that do not (the shadow map draws only the first), each part by their
// centres' depth (not their distance, so a copy off to the side at the same depth keeps its place among
// them); the see-through ones keep the scene's order, drawn back to front or not at all by it.
TEST_F(Batcher, SortsEachKindsSolidCopiesNearestFirstAlongTheView) {
    auto& camera = scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    for (float z : {14.0f, 6.0f, 22.0f, 10.0f}) Place(MeshKind::Box, {0, 0, z});
    Place(MeshKind::Box, {3, 0, 8});  // off the axis: depth 8, distance 8.5
    for (float z : {12.0f, 7.0f}) Place(MeshKind::Rock, {0, 0, z});
    for (float z : {9.0f, 5.0f}) Place(MeshKind::Box, {0, 1, z}).opacity = 0.5f;
    for (float z : {12.0f, 4.0f}) Place(MeshKind::Box, {0, -1, z}).castsShadows = false;  // rock
    render::SceneBatcher batcher;
    batcher.Collect(scene(), camera.frustum());
    batcher.SortNearFirst(camera.transform().position(), camera.transform().forward());
    const auto depths = [&batcher](const std::vector<render::MeshInstance>& list) {
        std::vector<float> z;
        for (const render::MeshInstance& i : list) z.push_back(i.model[14]);
        return z;
    };
    EXPECT_EQ(depths(batcher.instances(MeshKind::Box)), (std::vector<float>{6, 8, 10, 14, 22, 4, 12}))
        << "the casters, then what casts nothing, each nearest first";
    EXPECT_EQ(batcher.casterCount(MeshKind::Box), 5u);
    EXPECT_EQ(batcher.casterCount(MeshKind::Rock), 2u);
    EXPECT_EQ(batcher.instances(MeshKind::Box)[1].model[12], 3);
    EXPECT_EQ(depths(batcher.instances(MeshKind::Rock)), (std::vector<float>{7, 12}));
    EXPECT_EQ(depths(batcher.seeThrough(MeshKind::Box)), (std::vector<float>{9, 5}));

    camera.transform().SetPosition({0, 0, 30});
    camera.transform().SetRotation(engine::Quaternion::Euler(0, 180, 0));  // looking back along -z
    batcher.Collect(scene(), camera.frustum());
    batcher.SortNearFirst(camera.transform().position(), camera.transform().forward());
    EXPECT_EQ(depths(batcher.instances(MeshKind::Box)), (std::vector<float>{22, 14, 10, 8, 6, 12, 4}));
}

// Two scenes alive at once, as a loading screen beside the game or one test's world beside another's:
// each draws and hears only its own objects. The other scene is made first, so its camera and light were
// the first ever enabled.
class TwoScenes : public ::testing::Test {
  protected:
    struct Stage {
        engine::Camera* camera = nullptr;
        engine::Light* light = nullptr;
        engine::Vector3 worldButtonAt;
        int worldClicks = 0;
        int screenClicks = 0;
    };
    static constexpr engine::Color kGameColour{1, 0, 0, 1};
    static constexpr engine::Color kOtherColour{0, 1, 0, 1};

    void SetUp() override {
        engine::ResetClassState();
        engine::Screen::SetSize(540, 960);
        other_ = std::make_unique<engine::Scene>(3);
        game_ = std::make_unique<engine::Scene>(7);
        // Meshes of both stand where the game's camera looks; the other's camera looks elsewhere.
        Build(*other_, other, MeshKind::Rock, kOtherColour, {40, 0, -10});
        Build(*game_, game, MeshKind::Box, kGameColour, {0, 0, -10});
    }
    void TearDown() override {
        game_.reset();
        other_.reset();
        engine::ResetClassState();
    }

    static void Build(engine::Scene& scene, Stage& stage, MeshKind kind, engine::Color colour,
                      engine::Vector3 cameraAt) {
        auto& cameraObject = scene.CreateGameObject("Camera");
        cameraObject.transform().SetPosition(cameraAt);
        stage.camera = &cameraObject.AddComponent<engine::Camera>();
        stage.light = &scene.CreateGameObject("Sun").AddComponent<engine::Light>();
        for (float x : {-1.0f, 1.0f}) {
            auto& object = scene.CreateGameObject("Mesh");
            object.transform().SetPosition({x, 0, 0});
            object.AddComponent<MeshRenderer>(kind);
        }
        auto& panel = scene.CreateGameObject("Panel").AddComponent<engine::ui::Image>(colour);
        panel.rect = {{0.5f, 0}, {0, 100}, {720, 200}};
        auto& label = scene.CreateGameObject("Label").AddComponent<engine::ui::TextLabel>();
        label.SetText("12.5K");
        label.color = colour;
        label.shadow = false;
        auto& feedbackObject = scene.CreateGameObject("Feedback");
        feedbackObject.transform().SetPosition({0, 1, 0});
        auto& feedback = feedbackObject.AddComponent<engine::FeedbackPlayer>();
        feedback.floatingText.color = colour;
        feedback.PlayFeedbacks();
        // A button over the whole screen, and one that follows a point of the world.
        auto& screenButton = scene.CreateGameObject("Screen button").AddComponent<engine::ui::Button>();
        screenButton.rect = {{0.5f, 0.5f}, {}, {4000, 4000}};
        screenButton.onClick.AddListener([&stage] { ++stage.screenClicks; });
        stage.worldButtonAt = {0, 2, 0};
        auto& worldObject = scene.CreateGameObject("World button");
        worldObject.transform().SetPosition(stage.worldButtonAt);
        auto& worldButton = worldObject.AddComponent<engine::ui::Button>();
        worldButton.placement = engine::ui::Placement::World;
        worldButton.rect.size = {100, 100};
        worldButton.onClick.AddListener([&stage] { ++stage.worldClicks; });
        scene.Step(1.0f / 60.0f);
    }

    static const render::Font* TestFont() {
        static std::unique_ptr<render::Font> font = [] {
            std::string error;
            return render::Font::Load(render::Font::FindDefault(), error);
        }();
        return font.get();
    }
    static bool Drawn(const render::UiBatcher& ui, engine::Color colour) {
        return std::any_of(ui.vertices().begin(), ui.vertices().end(), [colour](const render::UiVertex& v) {
            return v.r == colour.r && v.g == colour.g && v.b == colour.b && v.a > 0;
        });
    }

    // What the renderer reads of the game's scene: its main camera and light, the meshes gathered for that
    // camera, and the UI quads.
    void ExpectTheGameAlone() {
        EXPECT_EQ(engine::Camera::main(*game_), game.camera);
        EXPECT_EQ(engine::Light::main(*game_), game.light);
        render::SceneBatcher batcher;
        batcher.Collect(*game_, game.camera->frustum());
        EXPECT_EQ(batcher.instances(MeshKind::Box).size(), 2u);
        EXPECT_TRUE(batcher.instances(MeshKind::Rock).empty());
        EXPECT_EQ(batcher.culledCount(), 0u);
        render::UiBatcher ui(TestFont());
        ui.Build(*game_, engine::ui::Canvas::Current());
        EXPECT_TRUE(Drawn(ui, kGameColour));
        EXPECT_FALSE(Drawn(ui, kOtherColour));
    }

    std::unique_ptr<engine::Scene> other_;
    std::unique_ptr<engine::Scene> game_;
    Stage other;
    Stage game;
};

TEST_F(TwoScenes, TheRendererReadsOnlyTheDrawnScenesObjects) {
    ASSERT_NE(TestFont(), nullptr);
    ExpectTheGameAlone();
    other_.reset();  // the other scene ends: the game's lists are whole
    ExpectTheGameAlone();
}

TEST_F(TwoScenes, AReleaseReachesOnlyTheButtonsOfTheSceneItHappensIn) {
    // Where the game's own camera shows its world button.
    const engine::Vector3 p = game.camera->WorldToScreenPoint(game.worldButtonAt);
    game_->input().FeedPointerUp({p.x, p.y});
    game_->Step(1.0f / 60.0f);
    other_->Step(1.0f / 60.0f);
    EXPECT_EQ(game.worldClicks, 1);
    EXPECT_EQ(game.screenClicks, 1);
    EXPECT_EQ(other.worldClicks, 0);
    EXPECT_EQ(other.screenClicks, 0);
    // The same release in the other scene, where nothing of that world stands.
    other_->input().FeedPointerUp({p.x, p.y});
    other_->Step(1.0f / 60.0f);
    game_->Step(1.0f / 60.0f);
    EXPECT_EQ(other.worldClicks, 0);
    EXPECT_EQ(other.screenClicks, 1);
    EXPECT_EQ(game.worldClicks, 1);
    EXPECT_EQ(game.screenClicks, 1);
}

}  // namespace
