// A frame of the assembled game with loose pieces lying on the floor, as a long game whose minecart falls
// behind leaves them, against one with a few. Play holds no more loose pieces than the miners' cap (they
// wait before a hit while the mine holds that many): up to it the pieces are thrown by the floor's cells at
// a busy floor's pace and landed through the game's own flight, then left to settle. Only a save holds
// more (a game without the cap may have written it): beyond the cap the game starts from a save whose
// pieces lie in a stable pile on the floor, and restores them as it does. The minecart and the conveyor
// work on as in play; there is no crew, so that the pieces are all that differs between the cases.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "FreshDataFolder.h"
#include "LargeSave.h"
#include "core/PoolTag.h"
#include "economy/PieceLimits.h"
#include "economy/SaveManager.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"
#include "transport/Minecart.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// Six strong miners throw about 30 pieces a second: one every other frame.
constexpr int kFramesPerThrow = 2;
// Settled: after the last throw (or the restore), this long for the landings to die down.
constexpr int kSettleFrames = 20 * 60;

// Throws pieces from the floor's cells in turn, of the three kinds in turn, until `loose` lie or fly.
void ThrowUntil(engine::Scene& scene, MineResourcesHandler& pieces, MineCellsHandler& cells,
                std::size_t loose) {
    constexpr PoolTag kKinds[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
    std::size_t thrown = 0;
    while (pieces.resources.size() < loose) {
        const auto& floor = cells.currentFloorCells;
        floor[thrown % floor.size()]->SpawnResource(kKinds[thrown % 3]);
        ++thrown;
        for (int i = 0; i < kFramesPerThrow; ++i) scene.Step(kFrame);
    }
}

void BM_FrameLoosePieces(benchmark::State& state) {
    const auto loose = static_cast<std::size_t>(state.range(0));
    const bool fromSave = loose > PieceLimits::kLoosePlayCap;
    const auto dir = UseFreshDataFolder("digdeep-bench-loose-pieces");
    engine::LogCapture quiet;
    engine::ResetClassState();
    if (fromSave) SaveManager::Save(LoosePileSave(static_cast<int>(loose)));
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        objects.roster->isLoaded = true;  // no crew
        scene.Step(kFrame);
        MineResourcesHandler& pieces = *objects.mine.resources;
        MineCellsHandler& cells = *objects.mine.cells;
        // With no crew nobody asks for a cell: the first request is what takes the first floor.
        if (!fromSave) cells.GetRandomCellPosition();
        // Parked: the minecart would carry the pile off, and the frame measured is one of pieces lying still.
        objects.transport.minecart->SetEnabled(false);
        if (!fromSave) ThrowUntil(scene, pieces, cells, loose);
        for (int i = 0; i < kSettleFrames; ++i) scene.Step(kFrame);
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
// Twenty simulated seconds, the play cap's pile among the cases.
BENCHMARK(BM_FrameLoosePieces)
    ->Arg(100)
    ->Arg(PieceLimits::kLoosePlayCap)
    ->Arg(5000)
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
