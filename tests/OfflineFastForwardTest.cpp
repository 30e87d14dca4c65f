#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "economy/SaveManager.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "miners/MinersController.h"
#include "progress/FastForward.h"
#include "progress/LevelBalanceManager.h"
#include "progress/MineModelReader.h"
#include "progress/OfflineGrant.h"
#include "progress/OfflineProgress.h"
#include "scene/GameScene.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {

// Mines that settle differently: one miner whom the cart waits for, a mixed crew whose miners' cycles
// drift against each other, a crew that keeps the floor's pieces and the stack at their caps (the swings
// wait for room), and the same with a smaller cart.
struct Case {
    const char* name;
    std::vector<std::int32_t> crew;
    std::int32_t cartCapacity;   // 0: the game's
    bool freshTopLayer = false;  // the first floor, of one-hit cells, still to take
};
const Case kCases[] = {
    {"one fresh miner", {0}, 0},
    {"one miner on a fresh mine's top layer", {0}, 0, true},
    {"a mixed crew", {3, 2, 1, 0}, 0},
    {"a crew the transport cannot keep up with", {4, 4, 4, 4, 4, 4, 4, 4}, 0},
    {"six miners and a small cart", {2, 2, 2, 2, 2, 2}, 30},
};

class OfflineFastForward : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Application::SetPersistentDataPath(data_.path().string());
        engine::Log::SetPrintLevel(engine::LogLevel::Warning);
    }
    void TearDown() override {
        engine::Log::SetPrintLevel(engine::LogLevel::Info);
        WorldTest::TearDown();
    }

    // The save the game starts from.
    void PutSave(const char* name) {
        const std::filesystem::path folder = data_.path() / "SaveData";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(DIGDEEP_SOURCE_DIR) / "tests/data" / name,
                                   folder / "GameSave.comp3");
    }

  private:
    TempDir data_;
};

// Eight hours away: the rest of the time taken at the settled rates grants what stepping every frame to
// the end does, to the floor and within a fifth of a percent of the money.
TEST_F(OfflineFastForward, TheSettledRatesGrantWhatSteppingToTheEndDoes) {
    GameSceneObjects objects = BuildGameScene(scene());
    scene().RunPendingStarts();
    const MineModel game = ReadMineModel(scene(), *objects.progress->currentLevelData);
    constexpr double kEightHours = 8 * 3600;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MineModel model = game;
        model.minerLevels = c.crew;
        if (c.cartCapacity > 0) model.cart.capacity = c.cartCapacity;
        FastForward::Mine start;
        start.firstFloorTaken = !c.freshTopLayer;
        const FastForward::Result settled = FastForward::Run(model, start, kEightHours);
        const FastForward::Result stepped =
            FastForward::Run(model, start, kEightHours, FastForward::Tail::Stepped);
        ASSERT_TRUE(settled.extrapolated);
        ASSERT_FALSE(stepped.extrapolated);
        EXPECT_EQ(settled.frames, stepped.frames);
        EXPECT_NEAR(settled.floorsTaken, stepped.floorsTaken, 1);
        EXPECT_NEAR(static_cast<double>(settled.income), static_cast<double>(stepped.income),
                    0.002 * static_cast<double>(stepped.income));
        EXPECT_NEAR(static_cast<double>(settled.piecesPaid), static_cast<double>(stepped.piecesPaid),
                    0.002 * static_cast<double>(stepped.piecesPaid));
        EXPECT_GT(stepped.floorsTaken, 100) << "the crew dug all the time";
    }
}

// The cart's reach is measured in the mine, not on a map: a piece in a broken cell's hole, a layer below the
// floor the cart rides, is out of reach where one on a standing cell at that distance is taken.
TEST_F(OfflineFastForward, APieceInABrokenCellsHoleIsFartherFromTheCart) {
    BuildGameScene(scene());
    scene().RunPendingStarts();
    MineModel model = ReadMineModel(scene(), LevelData{});
    model.minerLevels.clear();
    const MinecartRules::Point at = MinecartRules::CircuitPoint(model.cart, MinecartTuning::kStartAngle);
    const MineModel::Point cart{at.x, at.z};
    // A cell whose middle spot is in reach on the level, and out of it a layer's height away.
    const double across = std::sqrt(model.reach * model.reach - model.layerHeight * model.layerHeight);
    int cell = -1;
    for (int c = 0; c < MineModel::kFloorCells && cell < 0; ++c) {
        const float d = MineModel::Distance(
            model.spots[static_cast<std::size_t>(c * MineModel::kSpotsPerCell + 4)], cart);
        if (d > across + 0.2 && d < model.reach - 0.2) cell = c;
    }
    ASSERT_GE(cell, 0);
    const auto spot = static_cast<std::size_t>(cell * MineModel::kSpotsPerCell + 4);
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "in the hole" : "on the floor");
        FastForward::Mine start;
        start.floorLeft.fill(true);
        start.floorLeft[static_cast<std::size_t>(cell)] = !broken;
        start.loose[spot][0] = 1;
        const FastForward::Result r = FastForward::Run(model, start, model.dt);
        EXPECT_EQ(r.mine.loose[spot][0], broken ? 1 : 0);
    }
}

// The cart takes what lies in reach in the registry's order, where the kinds come interleaved (as a crew
// throws them, as a save holds them): a load from two heaps in reach, one of the smallest kind and one of
// the largest, carries a piece of each in turn, not the small kind until the cart is full.
TEST_F(OfflineFastForward, ALoadFromMixedHeapsTakesTheKindsInTurn) {
    BuildGameScene(scene());
    scene().RunPendingStarts();
    MineModel model = ReadMineModel(scene(), LevelData{});
    model.minerLevels.clear();
    model.cart.capacity = 40;
    const std::int64_t heap = 4 * model.cart.capacity;
    model.piecesPerSpot = heap;  // each heap lies on its spot
    const MinecartRules::Point at = MinecartRules::CircuitPoint(model.cart, MinecartTuning::kStartAngle);
    const MineModel::Point cart{at.x, at.z};
    std::vector<std::size_t> near;
    for (std::size_t s = 0; s < model.spots.size() && near.size() < 2; ++s)
        if (MineModel::Distance(model.spots[s], cart) < model.reach - 0.5f) near.push_back(s);
    ASSERT_EQ(near.size(), 2u);
    FastForward::Mine start;
    start.floorLeft.fill(true);
    start.loose[near[0]][0] = heap;
    start.loose[near[1]][2] = heap;
    // What the cart took is on top of the stack.
    const FastForward::Result r = FastForward::Run(model, start, model.dt);
    const auto small = std::count(r.mine.stack.begin(), r.mine.stack.end(), 0);
    const auto large = std::count(r.mine.stack.begin(), r.mine.stack.end(), 2);
    EXPECT_GT(small, 0);
    EXPECT_NEAR(small, large, 1) << "a load of " << small << " small and " << large << " large pieces";
    EXPECT_GT(model.pieceSizes[0] * small + model.pieceSizes[2] * large,
              model.cart.capacity - model.pieceSizes[2])
        << "full";
}

// A saved piece is counted on the lying spot nearest to it, on the floor and off it, ties to the first spot:
// the same as measuring it against every spot of the floor.
TEST_F(OfflineFastForward, ASavedPieceLiesOnTheNearestSpot) {
    BuildGameScene(scene());
    scene().RunPendingStarts();
    const MineModel model = ReadMineModel(scene(), LevelData{});
    const DepthRules rules = ReadDepthRules(scene());
    LevelData record;
    FastForward::Bins expected{};
    for (float x = -5.0f; x < 6.0f; x += 0.07f) {
        for (float z = -5.0f; z < 6.0f; z += 0.07f) {
            record.dropedResources.push_back({x, record.currentY, z, PoolTag::Resource});
            std::size_t best = 0;
            for (std::size_t s = 1; s < model.spots.size(); ++s) {
                if (MineModel::Distance(model.spots[s], {x, z}) <
                    MineModel::Distance(model.spots[best], {x, z}))
                    best = s;
            }
            ++expected[best][0];
        }
    }
    // On a spot exactly, and between two spots of neighbouring cells.
    for (const MineModel::Point p :
         {model.spots[40],
          MineModel::Point{0.5f * (model.spots[2].x + model.spots[11].x), model.spots[2].z}}) {
        record.dropedResources.push_back({p.x, record.currentY, p.z, PoolTag::Resource});
        std::size_t best = 0;
        for (std::size_t s = 1; s < model.spots.size(); ++s)
            if (MineModel::Distance(model.spots[s], p) < MineModel::Distance(model.spots[best], p)) best = s;
        ++expected[best][0];
    }
    const FastForward::Mine mine = OfflineGrant::MineOf(record, model, rules);
    for (std::size_t s = 0; s < model.spots.size(); ++s)
        EXPECT_EQ(mine.loose[s][0], expected[s][0]) << "spot " << s;
}

// A restored piece saved inside a standing cell stays there until its turn to be put back on the floor,
// a few a second: the cart cannot take a heap saved inside the cells as fast as one lying on them (a
// packed save's heap was granted a tenth more money in ten minutes than the game earns).
TEST_F(OfflineFastForward, PiecesSavedInsideCellsComeBackAtThePutBackPace) {
    BuildGameScene(scene());
    scene().RunPendingStarts();
    MineModel model = ReadMineModel(scene(), LevelData{});
    model.minerLevels.clear();
    const DepthRules rules = ReadDepthRules(scene());
    constexpr double kSeconds = 5;
    const auto putBack = static_cast<std::int64_t>(model.returnsPerSecond * kSeconds) + 1;
    for (const bool inside : {false, true}) {
        SCOPED_TRACE(inside ? "inside the floor's cells" : "on the floor");
        LevelData record;
        for (int i = 0; i < MineModel::kFloorCells; ++i)
            record.cells.push_back({rules.cellSpacing * static_cast<float>(i / 5), record.currentY,
                                    -rules.cellSpacing * static_cast<float>(i % 5), PoolTag::Dirt});
        record.remainingCellsOnFloor = MineModel::kFloorCells;
        for (int i = 0; i < 12 * MineModel::kFloorCells; ++i) {
            const MineModel::Point at = model.cells[static_cast<std::size_t>(i % MineModel::kFloorCells)];
            const float y = inside ? record.currentY - 0.5f * rules.layerHeight : record.currentY;
            record.dropedResources.push_back({at.x, y, at.z, PoolTag::Resource});
        }
        const FastForward::Mine start = OfflineGrant::MineOf(record, model, rules);
        const FastForward::Result r = FastForward::Run(model, start, kSeconds);
        // What the cart took is paid or on the stack.
        const auto taken = r.piecesPaid + static_cast<std::int64_t>(r.mine.stack.size());
        if (inside)
            EXPECT_LE(taken, putBack);
        else
            EXPECT_GT(taken, putBack);
    }
}

// A new game's first save holds no miners (the first is hired in the start step, after it was written):
// eight hours away from it grant what the crew the game starts with digs, not an idle mine.
TEST_F(OfflineFastForward, ASaveWithoutMinersIsGrantedTheCrewTheGameStartsWith) {
    PutSave("fresh.comp3");
    const std::optional<SaveObject> saved = SaveManager::Load();
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(saved->levels[static_cast<std::size_t>(saved->Level - 1)].miners.empty());
    constexpr double kEightHours = 8 * 3600;
    OfflineProgress::SetClaim({1e9 - kEightHours, 1e9});
    GameSceneObjects objects = BuildGameScene(scene());
    scene().RunPendingStarts();
    const std::optional<OfflineGrant>& grant = OfflineProgress::LastGrant();
    ASSERT_TRUE(grant.has_value());

    // The same save with the crew the started game has, granted the same time.
    const std::vector<MinerData> crew = objects.roster->GetMinersToSave();
    ASSERT_EQ(crew.size(), 1u);
    SaveObject withCrew = *saved;
    LevelData& record = withCrew.levels[static_cast<std::size_t>(withCrew.Level - 1)];
    record.miners = crew;
    const OfflineGrant expected =
        OfflineGrant::Apply(withCrew, ReadMineModel(scene(), record), ReadDepthRules(scene()), kEightHours);
    EXPECT_GT(expected.floorsDug, 100);
    EXPECT_EQ(grant->moneyEarned, expected.moneyEarned);
    EXPECT_EQ(grant->floorsDug, expected.floorsDug);
}

}  // namespace
