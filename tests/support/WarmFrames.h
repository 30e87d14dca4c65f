#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "support/AllocationCounter.h"

// Steps `frames` frames with `frame`. A frame that makes a new scene object (a pool's first pieces, a batch
// of layers) or runs more timed routines at once than ever before (their free list warming up) may
// allocate; any other must not. Returns how many frames did either; stops at the first frame that
// allocated without.
template <class StepFrame>
int FramesWithNewObjects(engine::Scene& scene, int frames, StepFrame&& frame) {
    int withNewObjects = 0;
    for (int i = 0; i < frames; ++i) {
        const std::size_t objectsBefore = scene.objectCount();
        const std::size_t routineFramesBefore = engine::Routine::promise_type::HeapFrameCount();
        std::size_t allocations = 0;
        {
            AllocationCounter counter;
            frame();
            allocations = counter.count();
        }
        if (scene.objectCount() != objectsBefore ||
            engine::Routine::promise_type::HeapFrameCount() != routineFramesBefore) {
            ++withNewObjects;
            continue;
        }
        EXPECT_EQ(allocations, 0u) << "frame " << i;
        if (allocations != 0) break;
    }
    return withNewObjects;
}
