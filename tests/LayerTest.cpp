#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Scene.h"
#include "support/WorldTest.h"

namespace {
using engine::LayerMask;

using Layers = WorldTest;

TEST_F(Layers, ObjectsStartOnLayerZeroAndRefuseNumbersOutside0To31) {
    auto& object = scene().CreateGameObject("o");
    EXPECT_EQ(object.layer(), 0);
    object.SetLayer(31);
    EXPECT_EQ(object.layer(), 31);
    // Capturing starts after the valid calls, so the three errors are exactly one for each refused
    // number, and layer 31 stays set.
    engine::LogCapture log;
    for (int bad : {-1, 32, 1000}) object.SetLayer(bad);
    EXPECT_EQ(object.layer(), 31);
    EXPECT_EQ(log.Messages(engine::LogLevel::Error).size(), 3u);
}

TEST(LayerMasks, BuildFromLayerNumbersAndCombine) {
    // Being constexpr, this also proves that 40 and -3 are dropped before the shift: shifting a
    // 32-bit value by them is undefined and would not compile here.
    constexpr LayerMask mask = LayerMask::FromLayers({0, 8, 31, 40, -3});  // the last two are left out
    static_assert(mask.value == (1u | (1u << 8) | (1u << 31)));
    EXPECT_TRUE(mask.Contains(8));
    EXPECT_FALSE(mask.Contains(9));
    EXPECT_FALSE(mask.Contains(32));
    // With and Without return new masks; the constant itself keeps layer 8 for the lines below.
    EXPECT_EQ(mask.Without(8).With(9), LayerMask::FromLayers({0, 9, 31}));
    EXPECT_EQ(mask | LayerMask::FromLayers({1}), LayerMask::FromLayers({0, 1, 8, 31}));
    EXPECT_EQ(mask & LayerMask::FromLayers({8, 9}), LayerMask::FromLayers({8}));
    EXPECT_EQ(~LayerMask::Nothing(), LayerMask::Everything());
    EXPECT_FALSE(LayerMask{}.Contains(0));
}

}  // namespace
