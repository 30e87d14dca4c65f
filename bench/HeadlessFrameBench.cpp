// Cost of one fixed-step frame of the assembled game without a window.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "FreshDataFolder.h"
#include "engine/base/ClassState.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "scene/GameScene.h"

namespace {

void BM_HeadlessFrame(benchmark::State& state) {
    UseFreshDataFolder("digdeep-bench-headless");
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        BuildGameScene(scene);
        // Stepped outside the timed loop, so that first-frame work stays out of the measurement.
        scene.Step(1.0f / 60);
        for (auto _ : state) scene.Step(1.0f / 60);
        // kIsRate divides by the measured time: 600 iterations in 2 s report 300.
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    // The inner block has ended, so the scene is destroyed before class state is reset.
    engine::ResetClassState();
}
BENCHMARK(BM_HeadlessFrame);

}  // namespace
