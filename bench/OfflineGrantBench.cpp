// The grant of a time away: the fast-forward of the unattended mine and the save it leaves, for a fresh
// game's save, the bot's 10-minute one and a save of 20,000 packed loose pieces, 1 and 8 hours away (and 2
// and 10 minutes for the packed heap, whose clearing is stepped). Goal: 8 hours within 5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "PackedSave.h"
#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "progress/LevelBalanceManager.h"
#include "progress/MineModelReader.h"
#include "progress/OfflineGrant.h"
#include "scene/GameScene.h"

namespace {

enum class SaveKind { Fresh, Bot10, Packed };

void BM_OfflineGrant(benchmark::State& state) {
    const auto kind = static_cast<SaveKind>(state.range(0));
    const double seconds = static_cast<double>(state.range(1));
    const auto dir = std::filesystem::temp_directory_path() / "digdeep-bench-offline";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "SaveData");
    if (kind == SaveKind::Bot10) {
        std::filesystem::copy_file(std::filesystem::path(DIGDEEP_SOURCE_DIR) / "tests/data/bot10.comp3",
                                   dir / "SaveData/GameSave.comp3");
    }
    if (kind == SaveKind::Packed) {
        const SaveObject packed =
            PackedSave(20000, std::filesystem::temp_directory_path() / "digdeep-bench-offline-scratch");
        engine::Application::SetPersistentDataPath(dir.string());
        SaveManager::Save(packed);
    }
    engine::Application::SetPersistentDataPath(dir.string());
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        scene.RunPendingStarts();
        if (kind != SaveKind::Packed)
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
    ->ArgNames({"save", "seconds"})
    ->Args({0, 3600})
    ->Args({0, 28800})
    ->Args({1, 3600})
    ->Args({1, 28800})
    ->Args({2, 120})
    ->Args({2, 600})
    ->Args({2, 3600})
    ->Args({2, 28800})
    ->Unit(benchmark::kMillisecond);

}  // namespace
