// Frame cost and memory of one miner's mine after a long idle run: the floors a day or a week of digging
// would take (about 29 an hour) are dug out first, through the same calls a miner makes, so that every
// piece a layer makes on the way down has been made. A week's frame should cost what the first day's does.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "FreshDataFolder.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"
#include "transport/Conveyor.h"

namespace {

constexpr float kFrame = 1.0f / 60;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Breaks every cell of the floor and moves on to the next one, as a crew digging it out would.
void DigFloors(engine::Scene& scene, MineCellsHandler& cells, long floors) {
    std::vector<MineCell*> floor;
    for (long i = 0; i < floors; ++i) {
        floor = cells.currentFloorCells;
        for (MineCell* cell : floor) cell->Destruct();
        cells.GetMineCell({0, 0, 0});
        // A sixth of a second a floor: the minecart's ground rays reach a few layers down, so it must follow.
        for (int frame = 0; frame < 10; ++frame) scene.Step(kFrame);
    }
}

void BM_FrameAfterFloors(benchmark::State& state) {
    const auto dir = UseFreshDataFolder("digdeep-bench-long-run");
    engine::LogCapture quiet;
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        GameSceneObjects objects = BuildGameScene(scene);
        // The miner is hired once the floors are dug: pieces thrown while whole floors vanish under them
        // would pile up where no minecart goes.
        objects.roster->isLoaded = true;
        scene.Step(kFrame);
        DigFloors(scene, *objects.mine.cells, state.range(0));
        objects.roster->AddMiner();
        // Five minutes of play: the pieces thrown on the way down are gathered and the glides and effects
        // end, so that every case is measured in plain idle digging.
        for (int i = 0; i < 5 * 60 * 60; ++i) scene.Step(kFrame);
        for (auto _ : state) scene.Step(kFrame);
        state.counters["objects"] = static_cast<double>(scene.objectCount());
        state.counters["loose"] = static_cast<double>(objects.mine.resources->resources.size());
        state.counters["stack"] = static_cast<double>(objects.conveyor->droppedResources.size());
        state.counters["updaters"] = static_cast<double>(scene.updatingCount());
        // The whole process: run one case a process to compare them.
        state.counters["resident_MiB"] = ResidentMiB();
    }
    engine::ResetClassState();
    std::filesystem::remove_all(dir);
}
// No floors, a day's floors, a week's floors.
BENCHMARK(BM_FrameAfterFloors)->Arg(0)->Arg(700)->Arg(4900)->Unit(benchmark::kMicrosecond);

}  // namespace
