// A slow frame's real time is lived through in several steps, up to a bound, a stall beyond it dropped; and
// a slow GPU draws fewer pixels, and no shadows, while frames run long.
#include <gtest/gtest.h>

#include "render/CatchUpSteps.h"
#include "render/RenderScale.h"

namespace {
using render::CatchUpSteps;
using render::RenderScale;

TEST(CatchUpSteps, KeepsRealTimeOnASlowDevice) {
    struct Case {
        double elapsed;
        int fps;
        int count;
        double step;
        double dropped;
    };
    const Case cases[] = {
        {1.0 / 60, 60, 1, 1.0 / 60, 0},          // a frame on time: one step of it
        {1.0 / 15, 60, 1, 1.0 / 15, 0},          // the longest single step
        {0.1, 60, 2, 0.05, 0},                   // 10 fps: two steps
        {0.5, 60, 8, 0.0625, 0},                 // 2 fps, as a software renderer at 3x drew
        {8.0 / 15, 60, 8, 1.0 / 15, 0},          // the bound itself
        {2.0, 60, 8, 1.0 / 15, 2.0 - 8.0 / 15},  // a stall: the rest is dropped
        {0, 60, 1, 1.0 / 60, 0},                 // the first frame, or a clock that did not move
        {0, 30, 1, 1.0 / 30, 0},
        {-1, -1, 1, 1.0 / 60, 0},  // a clock that went back, the platform's default rate
    };
    for (const Case& c : cases) {
        const CatchUpSteps::Plan plan = CatchUpSteps::For(c.elapsed, c.fps);
        EXPECT_EQ(plan.count, c.count) << c.elapsed;
        EXPECT_NEAR(plan.step, c.step, 1e-6) << c.elapsed;
        EXPECT_NEAR(plan.dropped, c.dropped, 1e-6) << c.elapsed;
        EXPECT_LE(plan.step, CatchUpSteps::kMaxStep + 1e-7f) << c.elapsed;
        if (c.elapsed > 0) {
            EXPECT_NEAR(plan.count * plan.step + plan.dropped, c.elapsed, 1e-5) << c.elapsed;
        }
    }
}

// The scale after `seconds` of frames of `frameSeconds` each.
double ScaleAfter(RenderScale& scale, double frameSeconds, double seconds) {
    for (double t = 0; t < seconds; t += frameSeconds) scale.AfterFrame(frameSeconds);
    return scale.scale();
}

TEST(RenderScale, StartsAtTheDeviceRatioWithinTheCap) {
    const double cases[][2] = {{3, 2}, {2, 2}, {1.5, 1.5}, {1, 1}, {0, 1}, {0.25, RenderScale::kFloor}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RenderScale(c[0]).scale(), c[1]) << c[0];
}

TEST(RenderScale, DrawsFewerPixelsWhileFramesRunLongAndMoreOnceTheyKeepUp) {
    RenderScale scale(3);
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 1.0 / 60, 10), 2);  // keeping up at the cap: stays
    const double slow = ScaleAfter(scale, 0.4, 4);         // 2.5 fps
    EXPECT_LT(slow, 1.0);
    EXPECT_GE(slow, RenderScale::kFloor);
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 0.4, 60), RenderScale::kFloor);       // never below the floor
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 1.0 / 40, 30), RenderScale::kFloor);  // 40 fps: good enough, stays
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 1.0 / 60, 30), 2);  // keeping up again: back to the cap, no higher
    EXPECT_TRUE(scale.shadows());
}

TEST(RenderScale, TurnsTheShadowsOffBeforeGoingUnderOnePixelAndBackOnLast) {
    RenderScale scale(3);
    EXPECT_TRUE(scale.shadows());
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 0.2, 1.2), 1.0);  // 5 fps at 2x: to 1x, the shadows off first
    EXPECT_FALSE(scale.shadows());
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 1.0 / 30, 10), 1.0);  // 30 fps without them: stays so
    EXPECT_FALSE(scale.shadows());
    ScaleAfter(scale, 1.0 / 60, 4.5);  // keeping up: the pixels come back before the shadows
    EXPECT_GT(scale.scale(), 1.0);
    EXPECT_LT(scale.scale(), 2.0);
    EXPECT_FALSE(scale.shadows());
    EXPECT_DOUBLE_EQ(ScaleAfter(scale, 1.0 / 60, 30), 2.0);
    EXPECT_TRUE(scale.shadows());
}

TEST(RenderScale, ChangesOnlyAfterAWholeMeasure) {
    RenderScale scale(2);
    EXPECT_FALSE(scale.AfterFrame(0.3));
    EXPECT_FALSE(scale.AfterFrame(0.3));
    EXPECT_FALSE(scale.AfterFrame(0.3));  // three frames, under a second
    EXPECT_TRUE(scale.AfterFrame(0.3));
    EXPECT_LT(scale.scale(), 2);
    EXPECT_FALSE(scale.AfterFrame(0));  // a frame that took no time tells nothing
}

}  // namespace
