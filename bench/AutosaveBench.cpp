// What one autosave costs on the desktop: the progress keeper's save (collecting the world into the record,
// encoding, the atomic write) and the time file beside it, in a game as a fresh start, the bot's hour and a
// deep mine leave it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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

void BM_AutosaveOneSave(benchmark::State& state) {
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
        for (auto _ : state) {
            if (!objects.progress->Save()) state.SkipWithError("the save could not be written");
        }
        state.counters["save_bytes"] =
            static_cast<double>(std::filesystem::file_size(SaveManager::GetFullPath()));
    }
    SaveClock::Disarm();
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AutosaveOneSave)
    ->ArgName("fresh0_bothour1_deepmine2")
    ->Arg(static_cast<int>(Game::Fresh))
    ->Arg(static_cast<int>(Game::BotHour))
    ->Arg(static_cast<int>(Game::DeepMine))
    ->Unit(benchmark::kMillisecond);
}  // namespace
