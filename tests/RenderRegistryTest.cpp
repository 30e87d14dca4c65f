// The renderer's lists of what to draw follow activation, enabling and destruction, and the batcher draws
// only what the camera sees, one list per mesh kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "render/SceneBatcher.h"
#include "support/WorldTest.h"

namespace {

using engine::MeshKind;
using engine::MeshRenderer;

bool IsActive(const MeshRenderer& r) {
    const auto& list = MeshRenderer::Active(r.mesh());
    return std::find(list.begin(), list.end(), &r) != list.end();
}

using RenderRegistry = WorldTest;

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
    EXPECT_EQ(MeshRenderer::ActiveCount(), 0u);
}

TEST_F(RenderRegistry, ObjectsBuiltInactiveAreListedOnceActivated) {
    auto& object = scene().CreateGameObject("Pooled");
    object.SetActive(false);
    auto& r = object.AddComponent<MeshRenderer>(MeshKind::Rock);
    EXPECT_FALSE(IsActive(r));
    object.SetActive(true);
    EXPECT_TRUE(IsActive(r));
    EXPECT_EQ(MeshRenderer::Active(MeshKind::Rock).size(), 1u);
}

TEST_F(RenderRegistry, ChangingTheMeshMovesTheRendererToThatKind) {
    auto& a = scene().CreateGameObject("A").AddComponent<MeshRenderer>(MeshKind::Box);
    auto& b = scene().CreateGameObject("B").AddComponent<MeshRenderer>(MeshKind::Box);
    a.SetMesh(MeshKind::Wheel);
    EXPECT_EQ(MeshRenderer::Active(MeshKind::Box), std::vector<MeshRenderer*>{&b});
    EXPECT_EQ(MeshRenderer::Active(MeshKind::Wheel), std::vector<MeshRenderer*>{&a});
    a.SetEnabled(false);
    a.SetMesh(MeshKind::Box);  // a disabled renderer stays unlisted
    EXPECT_EQ(MeshRenderer::Active(MeshKind::Box), std::vector<MeshRenderer*>{&b});
}

TEST_F(RenderRegistry, RemovingFromTheMiddleKeepsTheOthersListed) {
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&scene().CreateGameObject("Box").AddComponent<MeshRenderer>());
    renderers[1]->SetEnabled(false);
    renderers[3]->gameObject().SetActive(false);
    renderers[0]->SetEnabled(false);
    for (int i : {2, 4}) EXPECT_TRUE(IsActive(*renderers[static_cast<std::size_t>(i)]));
    EXPECT_EQ(MeshRenderer::ActiveCount(), 2u);
}

TEST_F(RenderRegistry, ATornDownSceneLeavesNothingListed) {
    scene().CreateGameObject("Box").AddComponent<MeshRenderer>();
    scene().CreateGameObject("Label").AddComponent<engine::ui::TextLabel>();
    scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    TearDown();  // the scene is destroyed as a whole, without OnDisable
    EXPECT_EQ(MeshRenderer::ActiveCount(), 0u);
    EXPECT_TRUE(engine::ui::Widget::Active().empty());
    EXPECT_EQ(engine::Camera::main(), nullptr);
    SetUp();
}

TEST_F(RenderRegistry, WidgetsDrawBySortingOrderThenCreation) {
    auto& a = scene().CreateGameObject("A").AddComponent<engine::ui::Image>();
    auto& b = scene().CreateGameObject("B").AddComponent<engine::ui::Image>();
    auto& c = scene().CreateGameObject("C").AddComponent<engine::ui::TextLabel>();
    a.SetSortingOrder(1);
    using List = std::vector<engine::ui::Widget*>;
    EXPECT_EQ(engine::ui::Widget::Active(), (List{&b, &c, &a}));
    b.gameObject().SetActive(false);
    b.gameObject().SetActive(true);  // comes back in its place, not at the end
    EXPECT_EQ(engine::ui::Widget::Active(), (List{&b, &c, &a}));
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
    batcher.Collect(camera.frustum());
    EXPECT_EQ(batcher.instances(MeshKind::Box).size(), 3u);
    EXPECT_EQ(batcher.instances(MeshKind::Rock).size(), 1u);
    EXPECT_TRUE(batcher.instances(MeshKind::Wheel).empty());
    EXPECT_EQ(batcher.visibleCount(), 4u);
    EXPECT_EQ(batcher.culledCount(), 2u);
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
    batcher.Collect(camera.frustum());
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

}  // namespace
