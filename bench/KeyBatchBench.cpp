// The development key G pressed 2,000 times in a minute of play (a press every other frame, the crew
// digging): what the presses leave behind (waiting cells, cells built as scene objects, physics colliders,
// resident memory, the cells a save then holds) and what they cost (the frames of the presses, the
// worst of them, a frame of play afterwards, one save).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "FreshDataFolder.h"
#include "engine/base/ClassState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "mine/MineCellsHandler.h"
#include "progress/LevelBalanceManager.h"
#include "scene/GameScene.h"

namespace {

constexpr float kStep = 1.0f / 60;
constexpr int kPresses = 2000;
constexpr int kFramesAfter = 600;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double StepMs(engine::Scene& scene) {
    const auto start = std::chrono::steady_clock::now();
    scene.Step(kStep);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_KeyBatchPresses(benchmark::State& state) {
    for (auto _ : state) {
        UseFreshDataFolder("digdeep-bench-key-batch");
        engine::ResetClassState();
        const double residentBefore = ResidentMiB();
        {
            engine::Scene scene(1);
            GameSceneObjects objects = BuildGameScene(scene);
            scene.RunPendingStarts();
            for (int i = 0; i < 60; ++i) scene.Step(kStep);

            double pressFrames = 0;
            double worstFrame = 0;
            for (int press = 0; press < kPresses; ++press) {
                scene.input().FeedKeyDown(engine::Key::G);
                for (int frame = 0; frame < 2; ++frame) {
                    const double ms = StepMs(scene);
                    pressFrames += ms;
                    worstFrame = std::max(worstFrame, ms);
                }
            }
            double afterFrames = 0;
            for (int i = 0; i < kFramesAfter; ++i) afterFrames += StepMs(scene);

            const MineCellsHandler& cells = *objects.mine.cells;
            state.counters["waiting_cells"] = static_cast<double>(cells.WaitingCount());
            state.counters["built_cells"] = static_cast<double>(cells.cells.size());
            state.counters["colliders"] = scene.physics().counts().colliders;
            state.counters["resident_MiB"] = ResidentMiB() - residentBefore;
            state.counters["press_frame_ms"] = pressFrames / (2.0 * kPresses);
            state.counters["worst_frame_ms"] = worstFrame;
            state.counters["frame_after_ms"] = afterFrames / kFramesAfter;
            const auto saveStart = std::chrono::steady_clock::now();
            objects.progress->Save();
            state.counters["save_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saveStart)
                    .count();
            state.counters["saved_cells"] =
                static_cast<double>(objects.progress->currentLevelData->cells.size());
        }
        engine::ResetClassState();
    }
}
BENCHMARK(BM_KeyBatchPresses)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
