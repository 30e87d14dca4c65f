// The UI in a real window: a button, an image at half opacity and a label are drawn where their layout puts
// them, and a pointer release that goes through the window presses the button only when it is inside.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Screen.h"
#include "window/TestScenes.h"
#include "window/WindowFixture.h"

namespace {

using engine::ui::Canvas;

// A mouse button release at window points (top-left origin), as the window system would send it.
void PushMouseRelease(float screenX, float screenY, int windowHeight) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.x = static_cast<Sint32>(screenX);
    e.button.y = static_cast<Sint32>(static_cast<float>(windowHeight) - screenY);
    SDL_PushEvent(&e);
}

class UiWindowTest : public WindowTest {
  protected:
    Canvas canvas() const { return Canvas::ForScreen(engine::Screen::size()); }
    UiScene ui;
};

TEST_F(UiWindowTest, DrawsTheButtonTheHalfOpaqueImageAndTheLabel) {
    BuildUiScene(scene(), ui);
    Frames(1);
    const Picture picture = Capture();
    Keep(picture, "ui-scene");

    // The button's face, beside its caption.
    const auto button = ui.button->ScreenRect(canvas()).value();
    const Picture::Rgb face = picture.atScreen(button.min.x + 8, button.center().y);
    EXPECT_NEAR(face.r, 26, 2);
    EXPECT_NEAR(face.g, 77, 2);
    EXPECT_NEAR(face.b, 230, 2);

    // White at half opacity over the mid-grey background: three quarters white.
    const auto half = ui.halfImage->ScreenRect(canvas()).value();
    const Picture::Rgb blend = picture.atScreen(half.center().x, half.center().y);
    EXPECT_NEAR(blend.r, 191, 2);
    EXPECT_NEAR(blend.g, 191, 2);
    const Picture::Rgb outside = picture.atScreen(half.max.x + 4, half.center().y);
    EXPECT_NEAR(outside.r, 128, 2);

    // The label's yellow letters fill part of its rectangle, none spill out of it, and the text is whole
    // (its ends are inside the rectangle).
    const auto label = ui.label->ScreenRect(canvas()).value();
    int inside = 0, beyond = 0;
    float left = 1e9f, right = -1e9f;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Picture::Rgb c = picture.at(x, y);
            if (!(c.r > 200 && c.g > 160 && c.b < 110)) continue;
            const engine::Vector2 p{static_cast<float>(x) + 0.5f,
                                    static_cast<float>(picture.height - 1 - y) + 0.5f};
            if (label.Contains(p)) {
                ++inside;
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            } else {
                ++beyond;
            }
        }
    }
    EXPECT_GT(inside, 1500);
    EXPECT_EQ(beyond, 0);
    // Centred: as much room on the left as on the right.
    EXPECT_NEAR(left - label.min.x, label.max.x - right, 6);
}

TEST_F(UiWindowTest, AReleaseInsideTheButtonPressesItAndOneOutsideDoesNot) {
    BuildUiScene(scene(), ui);
    Frames(1);
    const auto button = ui.button->ScreenRect(canvas()).value();

    PushMouseRelease(button.center().x, button.center().y, height());
    Frames(1);
    EXPECT_EQ(ui.clicks, 1);

    PushMouseRelease(button.max.x + 10, button.center().y, height());
    PushMouseRelease(button.center().x, button.max.y + 10, height());
    Frames(1);
    EXPECT_EQ(ui.clicks, 1);

    // Not interactable: a release inside does nothing, and the face is drawn dimmed.
    ui.button->interactable = false;
    PushMouseRelease(button.center().x, button.center().y, height());
    Frames(1);
    EXPECT_EQ(ui.clicks, 1);
    const Picture picture = Capture();
    EXPECT_LT(picture.atScreen(button.min.x + 8, button.center().y).b, 150);
}

}  // namespace
