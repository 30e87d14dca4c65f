// Pictures drawn in a real window: things appear where the engine's camera says, lit and shadowed, the
// same every time, and drawn in a few calls however many there are.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/effects/FeedbackPlayer.h"
#include "engine/platform/Screen.h"
#include "support/AllocationCounter.h"
#include "window/TestScenes.h"
#include "window/WindowFixture.h"

namespace {

bool IsRed(Picture::Rgb c) {
    return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b;
}

TEST_F(WindowTest, ABoxAppearsWhereTheCameraProjectsIt) {
    const BoxScene s = BuildBoxScene(scene());
    Frames(2);
    const Picture picture = Capture();
    Keep(picture, "box-scene");

    // The red box stands right of the middle: +x is on the right of the screen.
    const engine::Vector3 centre = s.camera->WorldToScreenPoint(s.redBox->transform().position());
    ASSERT_GT(centre.x, width() * 0.5f);
    EXPECT_TRUE(IsRed(picture.atScreen(centre.x, centre.y)));
    EXPECT_FALSE(IsRed(picture.atScreen(static_cast<float>(width()) - centre.x, centre.y)));
    // Above everything is the camera's background (sky blue), below the floor.
    const Picture::Rgb sky = picture.at(width() / 2, 5);
    EXPECT_NEAR(sky.r, 140, 2);
    EXPECT_NEAR(sky.b, 217, 2);
    // The box's top, facing the sun, is brighter than its front, which the sun grazes.
    const engine::Vector3 top = s.camera->WorldToScreenPoint({2, 1.95f, 0});
    const engine::Vector3 front = s.camera->WorldToScreenPoint({2, 1, -0.76f});
    EXPECT_GT(picture.atScreen(top.x, top.y).r, picture.atScreen(front.x, front.y).r);
}

TEST_F(WindowTest, AnOrthographicCameraPlacesTheBoxTheSameWay) {
    BoxScene s = BuildBoxScene(scene());
    s.camera->orthographic = true;
    s.camera->orthographicSize = 5;
    Frames(1);
    const Picture picture = Capture();
    Keep(picture, "box-scene-orthographic");
    const engine::Vector3 centre = s.camera->WorldToScreenPoint(s.redBox->transform().position());
    ASSERT_GT(centre.x, width() * 0.5f);
    EXPECT_TRUE(IsRed(picture.atScreen(centre.x, centre.y)));
    EXPECT_FALSE(IsRed(picture.atScreen(static_cast<float>(width()) - centre.x, centre.y)));
}

TEST_F(WindowTest, TheBlueBoxShadowsTheFloorBehindIt) {
    const BoxScene s = BuildBoxScene(scene());
    Frames(1);
    const Picture picture = Capture();
    // The sun shines down, to the right and away from the camera: the blue box (x -3..-2, z 0.5..1.5,
    // 1 high) shadows the floor at (-1.85, 0, 1.75); the floor in front of it is in the sun.
    const engine::Vector3 shadowed = s.camera->WorldToScreenPoint({-1.85f, 0, 1.75f});
    const engine::Vector3 lit = s.camera->WorldToScreenPoint({-1.85f, 0, -1.0f});
    EXPECT_LT(picture.atScreen(shadowed.x, shadowed.y).brightness(),
              picture.atScreen(lit.x, lit.y).brightness() * 8 / 10);
}

TEST_F(WindowTest, TheSameSceneGivesTheSamePixels) {
    BuildBoxScene(scene());
    Frames(3);
    const Picture first = Capture();
    TearDown();
    SetUp();
    BuildBoxScene(scene());
    Frames(3);
    const Picture second = Capture();
    EXPECT_TRUE(first.rgba == second.rgba);
}

TEST_F(WindowTest, DrawCallsStayFlatAsLayersAreAdded) {
    BuildLayerScene(scene(), 2);
    Frames(1);
    const render::FrameStats few = renderer().lastFrame();
    TearDown();
    SetUp();
    BuildLayerScene(scene(), 60);
    Frames(1);
    const render::FrameStats many = renderer().lastFrame();
    Keep(Capture(), "layer-scene");
    EXPECT_EQ(many.drawCalls, few.drawCalls);
    EXPECT_GT(many.instances, few.instances);
    // Layers far below the view are not drawn.
    EXPECT_GT(many.culled, 40u * 25u);
}

TEST_F(WindowTest, AWarmFrameOfDrawingAllocatesNothing) {
    BuildShowcaseScene(scene());
    engine::ui::TextLabel* label = nullptr;
    for (engine::ui::Widget* w : scene().ActiveComponents<engine::ui::Widget>()) {
        if (w->kind() == engine::ui::WidgetKind::Text) label = static_cast<engine::ui::TextLabel*>(w);
    }
    ASSERT_NE(label, nullptr);
    auto* feedback = scene().ActiveComponents<engine::FeedbackPlayer>().front();
    feedback->floatingText.duration = 0.5f;
    Frames(60);
    AllocationCounter counter;
    for (int i = 0; i < 120; ++i) {
        // Labels change and floating texts come and go, as in play.
        label->SetText(i % 2 == 0 ? "\u2605\u2605\u2605" : "\u2605\u2606\u2606");
        if (i % 20 == 0) feedback->PlayFeedbacks();
        Frames(1);
    }
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(WindowTest, Showcase) {
    BuildShowcaseScene(scene());
    Frames(2);
    const Picture picture = Capture();
    Keep(picture, "showcase");
    EXPECT_GT(renderer().lastFrame().uiQuads, 20u);
}

}  // namespace
