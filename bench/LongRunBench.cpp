// Frame cost and memory of one miner's mine after a long idle run: the floors a day or a week of digging
// would take (about 29 an hour) are dug out first, through the same calls a miner makes, so that every
// piece a layer makes on the way down has been made. A week's frame should cost what the first day's does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Application.h"
#include "engine/ClassState.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "scene/GameScene.h"

namespace {

constexpr float kFrame = 1.0f / 60;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Breaks every free cell of the floor and moves on to the next one; the miner keeps the cell it works on.
void DigFloors(engine::Scene& scene, MineCellsHandler& cells, long floors) {
    std::vector<MineCell*> floor;
    for (long i = 0; i < floors; ++i) {
        floor = cells.currentFloorCells;
        for (MineCell* cell : floor) {
            if (!cell->isUsed) cell->Destruct();
        }
        cells.GetMineCell({0, 0, 0});
        scene.Step(kFrame);
    }
}

void BM_FrameAfterFloors(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "digdeep-bench-long-run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        const double before = ResidentMiB();
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        scene.Step(kFrame);
        DigFloors(scene, *objects.mine.cells, state.range(0));
        // The glides and break-apart effects of the last floor settle, as they would in idle play.
        for (int i = 0; i < 120; ++i) scene.Step(kFrame);
        for (auto _ : state) scene.Step(kFrame);
        state.counters["objects"] = static_cast<double>(scene.objectCount());
        state.counters["world_MiB"] = ResidentMiB() - before;
    }
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
// No floors, a day's floors, a week's floors.
BENCHMARK(BM_FrameAfterFloors)->Arg(0)->Arg(700)->Arg(4900)->Unit(benchmark::kMicrosecond);

}  // namespace
