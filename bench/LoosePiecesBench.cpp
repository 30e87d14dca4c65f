// A frame of the assembled game with a pile of loose pieces lying on the floor, as a long game whose
// minecart falls behind leaves them: thrown by the floor's cells and landed through the game's own flight,
// then left to settle. The minecart and the conveyor work on as in play; there is no crew, so that the
// pile is all that differs between the cases.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/PoolTag.h"
#include "engine/Application.h"
#include "engine/ClassState.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// A busy floor throws this many pieces a second (six strong miners throw about 30).
constexpr int kThrowsPerFrame = 4;
// Settled: after the last throw, this long for the landings to die down.
constexpr int kSettleFrames = 20 * 60;

// Throws pieces from the floor's cells in turn, of the three kinds in turn, until `loose` lie or fly.
void ThrowUntil(engine::Scene& scene, MineResourcesHandler& pieces, MineCellsHandler& cells,
                std::size_t loose) {
    constexpr PoolTag kKinds[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
    std::size_t thrown = 0;
    while (pieces.resources.size() < loose) {
        for (int i = 0; i < kThrowsPerFrame && pieces.resources.size() < loose; ++i, ++thrown) {
            const auto& floor = cells.currentFloorCells;
            floor[thrown % floor.size()]->SpawnResource(kKinds[thrown % 3]);
        }
        scene.Step(kFrame);
    }
}

void BM_FrameLoosePieces(benchmark::State& state) {
    const auto loose = static_cast<std::size_t>(state.range(0));
    const auto dir = std::filesystem::temp_directory_path() / "digdeep-bench-loose-pieces";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        objects.roster->isLoaded = true;  // no crew
        scene.Step(kFrame);
        MineResourcesHandler& pieces = *objects.mine.resources;
        MineCellsHandler& cells = *objects.mine.cells;
        // The minecart takes some away meanwhile: the pile is topped up once it has settled.
        for (int round = 0; round < 2; ++round) {
            ThrowUntil(scene, pieces, cells, loose);
            for (int i = 0; i < kSettleFrames; ++i) scene.Step(kFrame);
        }
        const double atStart = static_cast<double>(pieces.resources.size());
        engine::PhysicsWorld& physics = scene.physics();
        double simulated = 0, moving = 0;
        for (auto _ : state) {
            scene.Step(kFrame);
            simulated += physics.counts().simulated;
            moving += physics.counts().moving;
        }
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["loose_at_start"] = atStart;
        state.counters["loose_at_end"] = static_cast<double>(pieces.resources.size());
        state.counters["simulated_mean"] = simulated / iterations;
        state.counters["moving_mean"] = moving / iterations;
        state.counters["colliders"] = physics.counts().colliders;
    }
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
// Twenty simulated seconds: the minecart takes no more than a few pieces of the pile meanwhile.
BENCHMARK(BM_FrameLoosePieces)->Arg(100)->Arg(5000)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
