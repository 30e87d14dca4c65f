// UI layout on the 720 x 1280 design canvas scaled to the window, and button presses by pointer release.
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "support/WorldTest.h"

namespace {

using engine::Vector2;
using engine::ui::Button;
using engine::ui::Canvas;
using engine::ui::Rect;
using engine::ui::RectLayout;

// The scale is the smaller of the two ratios, window width over 720 and window height over 1280,
// so the whole design area fits. The canvas size is then the window divided by that scale. For 540
// x 1200 the ratios are 0.75 and 0.9375; 0.75 wins and the height becomes 1200 / 0.75 = 1600.
TEST(Canvas, FitsTheDesignAreaAndGrowsTheOtherWay) {
    struct Case {
        Vector2 screen;
        float scale;
        Vector2 size;
    };
    const Case cases[] = {
        {{720, 1280}, 1, {720, 1280}},
        {{540, 960}, 0.75f, {720, 1280}},
        {{1080, 1920}, 1.5f, {720, 1280}},
        {{540, 1200}, 0.75f, {720, 1600}},         // taller phone: more canvas at top and bottom
        {{1280, 720}, 0.5625f, {2275.56f, 1280}},  // landscape: more canvas at the sides
    };
    for (const Case& c : cases) {
        const Canvas canvas = Canvas::ForScreen(c.screen);
        EXPECT_NEAR(canvas.scale, c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(canvas.size.x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas.size.y, c.size.y, 0.01f);
    }
}

// The three pairs of a layout are anchor, offset and size. The anchor picks a fraction of the
// parent, the offset leads from there to the centre, and half the size goes each way. Top right:
// (720, 1280) + (-50, -20) = (670, 1260), less (50, 20) gives (620, 1240). In the second case the
// parent starts at 100, so its middle is (200, 200).
TEST(RectLayout, AnchorsPickAPointOfTheParentAndPositionMovesTheCentre) {
    const Rect parent{{0, 0}, {720, 1280}};
    const Rect topRight = RectLayout{{1, 1}, {-50, -20}, {100, 40}}.Place(parent);
    EXPECT_EQ(topRight.min, (Vector2{620, 1240}));
    EXPECT_EQ(topRight.max, (Vector2{720, 1280}));
    const Rect centred = RectLayout{{0.5f, 0.5f}, {}, {200, 100}}.Place({{100, 100}, {300, 300}});
    EXPECT_EQ(centred.min, (Vector2{100, 150}));
    EXPECT_EQ(centred.max, (Vector2{300, 250}));
}

class ButtonTest : public WorldTest {
  protected:
    // Buttons made here share one counter, so a test with several of them cannot tell from clicks
    // which one fired.
    Button& MakeButton(RectLayout layout, engine::Transform* parent = nullptr) {
        auto& b = scene().CreateGameObject("Button", parent).AddComponent<Button>();
        b.rect = layout;
        b.onClick.AddListener([this] { ++clicks; });
        return b;
    }
    // A release is only queued by the feed; the frame that follows delivers it, so clicks may be
    // checked straight after this call.
    void Release(Vector2 screen) {
        scene().input().FeedPointerUp(screen);
        Frame();
    }
    int clicks = 0;
};

// Pixels are divided by the canvas scale before they meet the rectangle. The button covers x
// 260..460 and y 100..200 in design units, which at scale 0.75 is x 195..345 and y 75..150 in
// pixels.
TEST_F(ButtonTest, HitTestingFollowsTheWindowScale) {
    // A 200 x 100 button 150 units above the bottom middle of the design canvas.
    auto& button = MakeButton({{0.5f, 0}, {0, 150}, {200, 100}});
    struct Case {
        Vector2 screen;   // window size in pixels
        Vector2 pointer;  // release position in pixels, bottom-left origin
        bool hit;
    };
    const Case cases[] = {
        {{720, 1280}, {360, 150}, true},
        {{720, 1280}, {259, 150}, false},  // just left of the button
        {{720, 1280}, {261, 150}, true},
        {{540, 960}, {270, 112}, true},   // the same spot on a smaller window
        {{540, 960}, {270, 160}, false},  // design units are not pixels: 160 px is above it there
        {{540, 960}, {346, 140}, false},  // right edge at 270 + 75 px
        {{1080, 1920}, {540, 225}, true},
        {{540, 1200}, {270, 112}, true},  // taller window: still anchored to the bottom
        {{540, 1200}, {270, 225}, false},
    };
    for (const Case& c : cases) {
        const Canvas canvas = Canvas::ForScreen(c.screen);
        EXPECT_EQ(button.HitTest(c.pointer, canvas), c.hit)
            << "window " << c.screen.x << "x" << c.screen.y << ", pointer " << c.pointer.x << ","
            << c.pointer.y;
    }
}

TEST_F(ButtonTest, AReleaseInsidePressesOnceAndOneOutsideDoesNot) {
    // The window size has to be set before the release, because it decides which design point a
    // pixel means: (270, 112) / 0.75 is about (360, 149), inside the button.
    engine::Screen::SetSize(540, 960);
    MakeButton({{0.5f, 0}, {0, 150}, {200, 100}});
    Frame();
    Release({270, 112});
    EXPECT_EQ(clicks, 1);
    Frame();  // no release this frame
    EXPECT_EQ(clicks, 1);
    Release({20, 900});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ANonInteractableOrInactiveButtonIgnoresReleases) {
    // The button fills the design area, so the releases at its middle are ignored because of its
    // state, not because they miss.
    Button& button = MakeButton({{0.5f, 0.5f}, {}, {720, 1280}});
    Frame();
    button.interactable = false;
    Release({360, 640});
    EXPECT_EQ(clicks, 0);
    // Calling Press directly skips hit testing, and the button still refuses while it is not
    // interactable.
    EXPECT_FALSE(button.Press());
    // Restored first, so that inactivity alone accounts for the next ignored release.
    button.interactable = true;
    button.gameObject().SetActive(false);
    Release({360, 640});
    EXPECT_EQ(clicks, 0);
    button.gameObject().SetActive(true);
    Release({360, 640});
    EXPECT_EQ(clicks, 1);
}

// The anchor of the child refers to the panel, not the canvas: corner (400, 200) plus (-25, -25)
// puts its centre at (375, 175), and 25 units each way give the expected corners.
TEST_F(ButtonTest, AChildIsPlacedInsideItsParentWidget) {
    auto& panel = MakeButton({{0, 0}, {200, 100}, {400, 200}});  // spans x 0..400, y 0..200
    auto& child = MakeButton({{1, 1}, {-25, -25}, {50, 50}}, &panel.transform());
    const Rect r = child.CanvasRect(Canvas::ForScreen({720, 1280})).value();
    EXPECT_EQ(r.min, (Vector2{350, 150}));
    EXPECT_EQ(r.max, (Vector2{400, 200}));
}

// The tint multiplies the label's own colour channel by channel, and it reaches the glyph through
// an icon that is no button itself. Three different colour values make a mixed-up channel show.
TEST_F(ButtonTest, ADisabledButtonDimsWhatIsDrawnInsideIt) {
    auto& button = MakeButton({{0.5f, 0.5f}, {0, 0}, {200, 200}});
    auto& icon = scene().CreateGameObject("Icon", &button.transform());
    auto& glyph = scene().CreateGameObject("Glyph", &icon.transform()).AddComponent<engine::ui::TextLabel>();
    glyph.color = {1, 0.8f, 0.2f, 1};
    auto& outside = scene().CreateGameObject("Money").AddComponent<engine::ui::TextLabel>();
    EXPECT_EQ(glyph.displayColor(), glyph.color);
    button.interactable = false;
    const engine::Color t = button.disabledTint;
    EXPECT_EQ(glyph.displayColor(), (engine::Color{t.r, 0.8f * t.g, 0.2f * t.b, t.a})) << "two levels down";
    EXPECT_EQ(outside.displayColor(), outside.color) << "a label outside every button keeps its colour";
}

// An object straight ahead of the camera lands in the middle of the window, pixel (270, 480),
// which at scale 0.75 is (360, 640) on the canvas.
TEST_F(ButtonTest, AWorldLabelSitsWhereTheCameraSeesItsObject) {
    engine::Screen::SetSize(540, 960);
    auto& camera = scene().CreateGameObject("Camera").AddComponent<engine::Camera>();
    auto& label = scene().CreateGameObject("Load").AddComponent<engine::ui::TextLabel>();
    label.placement = engine::ui::Placement::World;
    label.rect.size = {100, 40};
    label.transform().SetPosition({0, 0, 5});
    const Canvas canvas = Canvas::ForScreen({540, 960});
    const Rect r = label.CanvasRect(canvas).value();
    EXPECT_NEAR(r.center().x, 360, 1e-3f);
    EXPECT_NEAR(r.center().y, 640, 1e-3f);
    label.transform().SetPosition({0, 0, -5});  // behind the camera
    EXPECT_FALSE(label.CanvasRect(canvas).has_value());
    camera.SetEnabled(false);
    // Back in front of the camera, so that the disabled camera is the only reason left for having
    // no rectangle.
    label.transform().SetPosition({0, 0, 5});
    EXPECT_FALSE(label.CanvasRect(canvas).has_value());  // no camera, nowhere to be
}

}  // namespace
