// The grant of a time away: the fast-forward of the unattended mine and the save it leaves, for a fresh
// game's save and the bot's 10-minute one, 1 and 8 hours away. Goal: 8 hours within 5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "economy/SaveManager.h"
#include "engine/Application.h"
#include "engine/ClassState.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "progress/LevelBalanceManager.h"
#include "progress/MineModelReader.h"
#include "progress/OfflineGrant.h"
#include "scene/GameScene.h"

namespace {

void BM_OfflineGrant(benchmark::State& state) {
    const bool bot = state.range(0) == 1;
    const double seconds = static_cast<double>(state.range(1));
    const auto dir = std::filesystem::temp_directory_path() / "digdeep-bench-offline";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "SaveData");
    if (bot) {
        std::filesystem::copy_file(std::filesystem::path(DIGDEEP_SOURCE_DIR) / "tests/data/bot10.comp3",
                                   dir / "SaveData/GameSave.comp3");
    }
    engine::Application::SetPersistentDataPath(dir.string());
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        scene.RunPendingStarts();
        objects.progress->Save();  // a fresh game's save with its miner, as at a quit
        std::optional<SaveObject> save = SaveManager::Load();
        if (!save) {
            state.SkipWithError("no save");
            return;
        }
        const LevelData& record = save->levels[static_cast<std::size_t>(save->Level - 1)];
        const MineModel model = ReadMineModel(scene, record);
        const DepthRules rules = ReadDepthRules(scene);
        std::int64_t money = 0;
        int floors = 0;
        for (auto _ : state) {
            SaveObject copy = *save;
            const OfflineGrant grant = OfflineGrant::Apply(copy, model, rules, seconds);
            money = grant.moneyEarned;
            floors = grant.floorsDug;
            benchmark::DoNotOptimize(copy);
        }
        state.counters["money"] = static_cast<double>(money);
        state.counters["floors"] = floors;
    }
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OfflineGrant)
    ->ArgNames({"bot", "seconds"})
    ->Args({0, 3600})
    ->Args({0, 28800})
    ->Args({1, 3600})
    ->Args({1, 28800})
    ->Unit(benchmark::kMillisecond);

}  // namespace
