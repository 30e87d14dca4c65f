// Cost of a frame of the assembled game while its crew digs: 1 miner (a fresh game) and 7 (the hire
// limit and the A key's one more). Landed pieces are taken away as the transport would, so that the
// frame measures the miners and the mine, not a pile of pieces that nothing collects.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "FreshDataFolder.h"
#include "PieceCollector.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"

namespace {

void BM_CrewDigFrame(benchmark::State& state) {
    const auto dir = UseFreshDataFolder("digdeep-bench-crew");
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        scene.CreateGameObject("collector").AddComponent<PieceCollector>();
        scene.Step(1.0f / 60);
        while (static_cast<long long>(objects.roster->miners.size()) < state.range(0)) {
            scene.input().FeedKeyDown(engine::Key::A);
            scene.Step(1.0f / 60);
        }
        for (int i = 0; i < 600; ++i) scene.Step(1.0f / 60);
        const long long brokenBefore = objects.roster->cellsBroken;
        for (auto _ : state) scene.Step(1.0f / 60);
        state.counters["frames_per_second"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["cells_per_minute"] = static_cast<double>(objects.roster->cellsBroken - brokenBefore) *
                                             3600.0 / static_cast<double>(state.iterations());
    }
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CrewDigFrame)->Arg(1)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
