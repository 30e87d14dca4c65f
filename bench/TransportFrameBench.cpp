// Cost of one frame of the assembled game with the transport busy: a miner's pieces flying, lying,
// carried, stacked and loaded.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../tests/support/PieceDriver.h"
#include "FreshDataFolder.h"
#include "engine/base/ClassState.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/MineResourcesHandler.h"
#include "scene/GameScene.h"
#include "transport/Conveyor.h"

namespace {

// state.range(0): hits a second, each throwing the pieces of a level 2 miner (four units in three pieces).
void BM_BusyTransportFrame(benchmark::State& state) {
    UseFreshDataFolder("digdeep-bench-transport");
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        auto& driver = scene.CreateGameObject("driver").AddComponent<PieceDriver>();
        driver.hitTime = 1.0f / static_cast<float>(state.range(0));
        driver.level = 2;
        for (int i = 0; i < 60 * 60; ++i) scene.Step(1.0f / 60);  // a minute of play
        for (auto _ : state) scene.Step(1.0f / 60);
        state.counters["loose_pieces"] = static_cast<double>(objects.mine.resources->resources.size());
        state.counters["stacked_pieces"] = static_cast<double>(objects.conveyor->droppedResources.size());
    }
    engine::ResetClassState();
}
BENCHMARK(BM_BusyTransportFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
