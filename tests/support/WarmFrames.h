#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/Scene.h"
#include "support/AllocationCounter.h"

// Steps `frames` frames with `frame`. A frame that makes a new scene object (a pool's first pieces, a batch
// of layers) may allocate; any other must not. Returns how many frames made new objects; stops at the first
// frame that allocated without one.
template <class StepFrame>
int FramesWithNewObjects(engine::Scene& scene, int frames, StepFrame&& frame) {
    int withNewObjects = 0;
    for (int i = 0; i < frames; ++i) {
        const std::size_t objectsBefore = scene.objectCount();
        std::size_t allocations = 0;
        {
            AllocationCounter counter;
            frame();
            allocations = counter.count();
        }
        if (scene.objectCount() != objectsBefore) {
            ++withNewObjects;
            continue;
        }
        EXPECT_EQ(allocations, 0u) << "frame " << i;
        if (allocations != 0) break;
    }
    return withNewObjects;
}
