// Heap allocations in the warm frames of a busy mine: the bot's first ten minutes of a fresh game (it taps
// and buys as soon as it can, so the crew grows and the pieces pile and flow), and the large save. Counted
// around each frame's scene step through the bench's counting operator new, and Bullet's own allocations
// beside them. A frame that makes a new scene object (a pool's new pieces, a hire, a batch of layers) or
// runs more timed routines at once than ever before may allocate, and is counted apart as a growing frame;
// every other frame is warm and should allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "FreshDataFolder.h"
#include "LargeSave.h"
#include "app/Bot.h"
#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "scene/GameScene.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.0f / 60;

struct FrameAllocations {
    long long warmFrames = 0, allocatingFrames = 0, allocations = 0;
    long long growingFrames = 0, growingAllocations = 0;
    std::uint64_t bulletAllocations = 0;  // in warm frames
    long long firstAllocatingFrame = 0;

    template <class StepFrame>
    void Count(engine::Scene& scene, StepFrame&& frame) {
        const std::size_t objectsBefore = scene.objectCount();
        const std::size_t routineFramesBefore = engine::Routine::promise_type::HeapFrameCount();
        const std::uint64_t bulletBefore = engine::PhysicsWorld::heapAllocations();
        std::size_t counted = 0;
        {
            AllocationCounter counter;
            frame();
            counted = counter.count();
        }
        const auto made = static_cast<long long>(counted);
        if (scene.objectCount() != objectsBefore ||
            engine::Routine::promise_type::HeapFrameCount() != routineFramesBefore) {
            ++growingFrames;
            growingAllocations += made;
            return;
        }
        ++warmFrames;
        const std::uint64_t bullet = engine::PhysicsWorld::heapAllocations() - bulletBefore;
        bulletAllocations += bullet;
        allocations += made;
        if (made > 0 || bullet > 0) {
            ++allocatingFrames;
            if (firstAllocatingFrame == 0) firstAllocatingFrame = scene.time().frameCount();
        }
    }

    void Report(benchmark::State& state) const {
        state.counters["warm_frames"] = static_cast<double>(warmFrames);
        state.counters["allocations"] = static_cast<double>(allocations);
        state.counters["bullet_allocations"] = static_cast<double>(bulletAllocations);
        state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
        state.counters["first_allocating_frame"] = static_cast<double>(firstAllocatingFrame);
        state.counters["growing_frames"] = static_cast<double>(growingFrames);
        state.counters["growing_allocations"] = static_cast<double>(growingAllocations);
    }
};

// Only errors are printed while it lives. Not a LogCapture: a capture stores every message, and those
// allocations would be counted as the game's.
struct QuietLog {
    QuietLog() { engine::Log::SetPrintLevel(engine::LogLevel::Error); }
    ~QuietLog() { engine::Log::SetPrintLevel(engine::LogLevel::Info); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// state.range(0): simulated minutes of the bot's game; the first is the warm-up, the others are counted.
void BM_WarmFrameAllocations_Bot(benchmark::State& state) {
    const auto dir = UseFreshDataFolder("digdeep-bench-bot-allocations");
    QuietLog quiet;
    FrameAllocations counted;
    for (auto _ : state) {
        engine::ResetClassState();
        engine::Scene scene(1);
        BuildGameScene(scene);
        scene.RunPendingStarts();
        Bot bot(scene, kFrame);
        const long long frames = state.range(0) * 3600;
        for (long long frame = 0; frame < frames; ++frame) {
            bot.BeforeFrame();
            if (frame < 3600) {
                scene.Step(kFrame);
            } else {
                counted.Count(scene, [&] { scene.Step(kFrame); });
            }
        }
        state.counters["purchases"] = bot.purchases();
    }
    counted.Report(state);
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WarmFrameAllocations_Bot)->Arg(3)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// state.range(0): frames counted after the large save's first ten seconds.
void BM_WarmFrameAllocations_LargeSave(benchmark::State& state) {
    const auto dir = UseFreshDataFolder("digdeep-bench-large-allocations");
    QuietLog quiet;
    FrameAllocations counted;
    for (auto _ : state) {
        engine::ResetClassState();
        SaveManager::Save(LargeSave());
        engine::Scene scene(1);
        BuildGameScene(scene);
        for (int frame = 0; frame < 600; ++frame) scene.Step(kFrame);
        for (long long frame = 0; frame < state.range(0); ++frame)
            counted.Count(scene, [&] { scene.Step(kFrame); });
    }
    counted.Report(state);
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WarmFrameAllocations_LargeSave)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
