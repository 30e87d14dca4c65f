// The window loop's frame time is clamped, and pointer positions come from the window in screen pixels.
#include <gtest/gtest.h>

#include "render/FramePacer.h"
#include "render/Window.h"

namespace {

TEST(FramePacer, ClampsTheMeasuredFrameTime) {
    struct Case {
        double measured;
        int fps;
        float expected;
    };
    const Case cases[] = {
        {1.0 / 60, 60, 1.0f / 60}, {0.05, 60, 0.05f},
        {0.5, 60, 1.0f / 15},                           // a stall counts as one long frame, not half a second
        {0, 60, 1.0f / 60},                             // the first frame, or a clock that did not move
        {0, 30, 1.0f / 30},        {0, -1, 1.0f / 60},  // platform default
        {-1, 60, 1.0f / 60},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(render::FramePacer::ClampFrameTime(c.measured, c.fps), c.expected) << c.measured;
}

TEST(WindowPoints, BecomeScreenPixelsFromTheBottomLeft) {
    struct Case {
        float x, y;
        int ww, wh, dw, dh;
        engine::Vector2 expected;
    };
    const Case cases[] = {
        {0, 0, 540, 960, 540, 960, {0, 960}},           // top-left corner of the window
        {540, 960, 540, 960, 540, 960, {540, 0}},       // bottom-right
        {100, 200, 540, 960, 1080, 1920, {200, 1520}},  // a high-DPI drawable has twice the pixels
    };
    for (const Case& c : cases) {
        const engine::Vector2 p = render::WindowPointToScreen(c.x, c.y, c.ww, c.wh, c.dw, c.dh);
        EXPECT_EQ(p, c.expected) << c.x << "," << c.y;
    }
}

}  // namespace
