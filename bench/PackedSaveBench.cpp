// Start-up and the first minute of play from a valid save whose loose pieces lie packed together (on a few
// exact spots, inside cells, in random piles): both must stay bounded in time and memory. Peak memory is
// the process's: run one case at a time (--benchmark_filter=PackedSave/20000) for its own figure.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PackedSave.h"
#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/MineResourcesHandler.h"
#include "scene/GameScene.h"

namespace {

// The packed save's folder for a count, written once; its file is put back before each start.
std::filesystem::path PackedFolder(int pieces) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("digdeep-bench-packed-" + std::to_string(pieces));
    if (!std::filesystem::exists(dir / "SaveData" / "GameSave.comp3")) {
        const SaveObject save = PackedSave(pieces, dir);
        engine::Application::SetPersistentDataPath(dir.string());
        SaveManager::Save(save);
    }
    return dir;
}

std::vector<char> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One iteration: start-up from the file (reading, checking, building the world, the start step), then a
// minute of play at 60 frames a second.
void BM_PackedSave(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    const std::filesystem::path dir = PackedFolder(pieces);
    const std::filesystem::path file = dir / "SaveData" / "GameSave.comp3";
    const std::vector<char> bytes = ReadBytes(file);
    engine::LogCapture quiet;
    double startSeconds = 0, minuteSeconds = 0;
    std::size_t loose = 0, restoring = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        engine::Application::SetPersistentDataPath(dir.string());
        engine::ResetClassState();
        auto scene = std::make_unique<engine::Scene>(1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        GameSceneObjects objects = BuildGameScene(*scene);
        scene->Step(1.0f / 60);
        const auto t1 = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 3600; ++frame) scene->Step(1.0f / 60);
        const auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        startSeconds = std::chrono::duration<double>(t1 - t0).count();
        minuteSeconds = std::chrono::duration<double>(t2 - t1).count();
        loose = objects.mine.resources->resources.size();
        restoring = objects.mine.resources->restoringCount();
        scene.reset();
        engine::ResetClassState();
        state.ResumeTiming();
    }
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    state.counters["startup_s"] = startSeconds;
    state.counters["minute_s"] = minuteSeconds;
    state.counters["peak_MiB"] = PeakResidentMiB();
    state.counters["loose_after"] = static_cast<double>(loose);
    state.counters["restoring_after"] = static_cast<double>(restoring);
}
BENCHMARK(BM_PackedSave)->Arg(0)->Arg(20000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
