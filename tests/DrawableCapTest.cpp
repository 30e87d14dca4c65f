#include <gtest/gtest.h>

#include "render/DrawableCap.h"

namespace {
using render::kMaxDrawableSide;
using render::PixelSize;

// The window the game keeps to: the drawable of the largest allowed window is within the cap on each side
// at the window's pixels per point, and the cap is reached where it can be.
TEST(DrawableCap, TheLargestWindowKeepsItsDrawableWithinTheCap) {
    struct Case {
        PixelSize points, pixels, largest;
    };
    const Case cases[] = {
        {{540, 960}, {540, 960}, {16384, 16384}},          // one pixel a point
        {{540, 960}, {1080, 1920}, {8192, 8192}},          // two (a high-density display)
        {{32767, 32767}, {32767, 32767}, {16384, 16384}},  // the window that crashed the driver
        {{1000, 1000}, {1500, 1250}, {10922, 13107}},      // 1.5 and 1.25: rounded down, never over
        {{0, 0}, {0, 0}, {16384, 16384}},                  // a window not yet measured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points.width << "x" << c.points.height);
        const PixelSize largest = render::LargestWindowWithinDrawableCap(c.points, c.pixels);
        EXPECT_EQ(largest, c.largest);
        if (c.points.width > 0) {
            // The drawable of that window at the same ratio.
            EXPECT_LE(static_cast<long long>(largest.width) * c.pixels.width / c.points.width,
                      kMaxDrawableSide);
            EXPECT_LE(static_cast<long long>(largest.height) * c.pixels.height / c.points.height,
                      kMaxDrawableSide);
        }
    }
}

// The page's drawing buffer: within the cap, both sides by one factor (the picture keeps its shape), never
// below a pixel; a canvas within the cap is its own size.
TEST(DrawableCap, ACanvasBeyondTheCapShrinksKeepingItsShape) {
    struct Case {
        PixelSize pixels, buffer;
    };
    const Case cases[] = {
        {{1080, 1920}, {1080, 1920}},    {{16384, 16384}, {16384, 16384}}, {{32767, 32767}, {16384, 16384}},
        {{32768, 16384}, {16384, 8192}}, {{9000, 40000}, {3686, 16384}},   {{100000, 1}, {16384, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pixels.width << "x" << c.pixels.height);
        EXPECT_EQ(render::ScaleWithinDrawableCap(c.pixels), c.buffer);
    }
}

}  // namespace
