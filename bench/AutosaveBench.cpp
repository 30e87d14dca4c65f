// What one autosave costs on the desktop: the progress keeper's save (collecting the world into the record,
// encoding, the atomic write) and the time file beside it, in a game as a fresh start, the bot's hour and a
// deep mine leave it; whole in one call, and a step a frame as the window takes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "FreshDataFolder.h"
#include "LargeSave.h"
#include "economy/SaveClock.h"
#include "economy/SaveManager.h"
#include "economy/SaveTimeFile.h"
#include "engine/ClassState.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "progress/LevelBalanceManager.h"
#include "scene/GameScene.h"

namespace {
constexpr int kWarmUpFrames = 120;

enum class Game { Fresh, BotHour, DeepMine };

// A game as the run's argument names it, warmed up, in a fresh data folder with the save clock armed.
template <class Run>
void InGame(benchmark::State& state, Run run) {
    const auto game = static_cast<Game>(state.range(0));
    const std::filesystem::path dir = UseFreshDataFolder("digdeep-bench-autosave");
    if (game == Game::BotHour) {
        std::filesystem::create_directories(dir / "SaveData");
        std::filesystem::copy_file(std::filesystem::path(DIGDEEP_SOURCE_DIR) / "tests/data/bot60.comp3",
                                   dir / "SaveData" / "GameSave.comp3");
    } else if (game == Game::DeepMine) {
        SaveManager::Save(DeepMineSave(100000));
    }
    engine::LogCapture quiet;
    engine::ResetClassState();
    SaveClock::Arm(SaveTimeFile::DefaultPath());
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        for (int frame = 0; frame < kWarmUpFrames; ++frame) scene.Step(1.0f / 60);
        run(*objects.progress);
        state.counters["save_bytes"] =
            static_cast<double>(std::filesystem::file_size(SaveManager::GetFullPath()));
    }
    SaveClock::Disarm();
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}

void BM_AutosaveOneSave(benchmark::State& state) {
    InGame(state, [&](LevelBalanceManager& progress) {
        for (auto _ : state) {
            if (!progress.Save()) state.SkipWithError("the save could not be written");
        }
    });
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The same save a step a frame, as the window takes it (a millisecond between steps for the disk). The
// time is the steps' own, the sum of what the frames pay; worst_step_ms is the costliest single step, what
// the one frame pays most (the first: collecting the world, encoding, writing the two new files).
void BM_AutosaveOverFrames(benchmark::State& state) {
    InGame(state, [&](LevelBalanceManager& progress) {
        double worstStep = 0;
        long long steps = 0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            if (!progress.BeginSave()) state.SkipWithError("the save could not begin");
            double spent = MillisecondsSince(start);
            worstStep = std::max(worstStep, spent);
            ++steps;
            bool ended = false;
            while (!ended) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                start = std::chrono::steady_clock::now();
                ended = progress.StepSave();
                const double step = MillisecondsSince(start);
                worstStep = std::max(worstStep, step);
                spent += step;
                ++steps;
            }
            if (!progress.LastSaveSucceeded()) state.SkipWithError("the save could not be written");
            state.SetIterationTime(spent / 1e3);
        }
        state.counters["worst_step_ms"] = worstStep;
        state.counters["steps_per_save"] =
            static_cast<double>(steps) /
            static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    });
}
BENCHMARK(BM_AutosaveOverFrames)
    ->ArgName("fresh0_bothour1_deepmine2")
    ->Arg(static_cast<int>(Game::Fresh))
    ->Arg(static_cast<int>(Game::BotHour))
    ->Arg(static_cast<int>(Game::DeepMine))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AutosaveOneSave)
    ->ArgName("fresh0_bothour1_deepmine2")
    ->Arg(static_cast<int>(Game::Fresh))
    ->Arg(static_cast<int>(Game::BotHour))
    ->Arg(static_cast<int>(Game::DeepMine))
    ->Unit(benchmark::kMillisecond);
}  // namespace
