// Start-up and frame cost of a deep mine: the large save's 100,000 waiting cells and 20,000 loose pieces
// are built into the world (every cell a pooled object with its model and cracks); a frame is measured in
// a mine of 1,000 or 100,000 waiting cells with a pile on its floor.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "LargeSave.h"
#include "economy/CellLimits.h"
#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "scene/GameScene.h"

namespace {

constexpr int kWarmUpFrames = 120;

// Writes the large save into a data folder of its own, once.
const std::filesystem::path& LargeSaveFolder() {
    static const std::filesystem::path dir = [] {
        auto path = std::filesystem::temp_directory_path() / "digdeep-bench-large-mine";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        engine::Application::SetPersistentDataPath(path.string());
        SaveManager::Save(LargeSave());
        return path;
    }();
    return dir;
}

// The save file as the player has it, put back before each start (a start never changes it, but a
// benchmark that failed half-way must not leave another file for the next one).
void RestoreSave(const std::vector<char>& bytes) {
    std::ofstream(LargeSaveFolder() / "SaveData" / "GameSave.comp3", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<char> SaveBytes() {
    std::ifstream in(LargeSaveFolder() / "SaveData" / "GameSave.comp3", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Resident memory now, in MiB.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_StartUpLargeSave(benchmark::State& state) {
    const std::vector<char> bytes = SaveBytes();
    engine::Application::SetPersistentDataPath(LargeSaveFolder().string());
    engine::LogCapture quiet;
    double before = 0, after = 0;
    std::size_t waiting = 0, loose = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RestoreSave(bytes);
        engine::ResetClassState();
        before = ResidentMiB();
        auto scene = std::make_unique<engine::Scene>(1);
        state.ResumeTiming();

        // Reading and checking the file, then building every cell, piece and decoration, then the start
        // steps.
        GameSceneObjects objects = BuildGameScene(*scene);
        scene->Step(1.0f / 60);

        state.PauseTiming();
        after = ResidentMiB();
        waiting = objects.mine.cells->WaitingCount();
        loose = objects.mine.resources->resources.size();
        scene.reset();
        engine::ResetClassState();
        state.ResumeTiming();
    }
    if (waiting != 100000 || loose != 20000) state.SkipWithError("the large save was not restored whole");
    state.counters["world_MiB"] = after - before;
    state.counters["peak_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_StartUpLargeSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// Start-up from six mines at the cell limit (the argument 0), and from the same save as another writer may
// lay it out (1: its library named in another version, which only the general reader takes).
void BM_StartUpAtTheCellLimit(benchmark::State& state) {
    const bool otherWriter = state.range(0) == 1;
    const auto dir = std::filesystem::temp_directory_path() / "digdeep-bench-cell-limit";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    SaveManager::Save(CellLimitSave());
    const auto path = dir / "SaveData" / "GameSave.comp3";
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (otherWriter) {
        const std::string version = "Version=0.0.0.0";
        auto at = std::search(bytes.begin(), bytes.end(), version.begin(), version.end());
        if (at != bytes.end()) at[8] = '1';
    }
    engine::LogCapture quiet;
    double before = 0, after = 0;
    std::size_t waiting = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        engine::ResetClassState();
        before = ResidentMiB();
        auto scene = std::make_unique<engine::Scene>(1);
        state.ResumeTiming();

        GameSceneObjects objects = BuildGameScene(*scene);
        scene->Step(1.0f / 60);

        state.PauseTiming();
        after = ResidentMiB();
        waiting = objects.mine.cells->WaitingCount();
        scene.reset();
        engine::ResetClassState();
        state.ResumeTiming();
    }
    if (waiting + 25 != CellLimits::kMaxCells) state.SkipWithError("the save at the limit was not restored");
    state.counters["world_MiB"] = after - before;
    state.counters["peak_MiB"] = PeakResidentMiB();
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartUpAtTheCellLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Writes a save into a data folder of its own, once per name.
std::filesystem::path SaveFolder(const std::string& name, const SaveObject& save) {
    auto path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    engine::Application::SetPersistentDataPath(path.string());
    SaveManager::Save(save);
    return path;
}

// One frame of play in a deep mine of `cells` waiting cells (the argument) with a pile on its floor: what a
// frame costs must not follow the cells that only wait.
void BM_FrameLargeSave(benchmark::State& state) {
    const auto waiting = static_cast<int>(state.range(0));
    const std::filesystem::path dir =
        SaveFolder("digdeep-bench-deep-mine-" + std::to_string(waiting), DeepMineSave(waiting));
    engine::Application::SetPersistentDataPath(dir.string());
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        // The restored pile is back on the floor and the miners at work before the first measured frame.
        for (int frame = 0; frame < kWarmUpFrames; ++frame) scene.Step(1.0f / 60);
        for (auto _ : state) scene.Step(1.0f / 60);
        state.counters["waiting_cells"] = static_cast<double>(objects.mine.cells->WaitingCount());
        state.counters["loose"] = static_cast<double>(objects.mine.resources->resources.size());
        state.counters["updaters"] = static_cast<double>(scene.updatingCount());
    }
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameLargeSave)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
