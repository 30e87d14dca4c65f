#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "LargeSave.h"
#include "engine/base/Log.h"
#include "support/MineWorld.h"
#include "transport/Conveyor.h"

namespace {
using engine::LogLevel;

using MineSave = MineWorld;

engine::Vector3 Local(const MineCell* cell) {
    return cell->transform().localPosition();
}

TEST_F(MineSave, ARestoredMineSeveralFloorsDeepGoesOnWhereItStopped) {
    Build();
    TakeFloors(4);
    // Part of the floor dug out, one cell claimed: the claim is not kept, the cell is.
    std::vector<MineCell*> floor = cells().currentFloorCells;
    for (std::size_t i = 0; i < 25; i += 3) floor[i]->Destruct();
    cells().currentFloorCells[2]->isUsed = true;
    std::vector<engine::Vector3> floorPositions;
    for (const MineCell* cell : cells().currentFloorCells) floorPositions.push_back(Local(cell));
    const float floorY = floorPositions.front().y;
    const std::size_t waiting = cells().cells.size();
    const float savedDepth = depth().currentY;
    const float foreground = cells().ForegroundY;
    ASSERT_EQ(floorPositions.size(), 16u);
    ASSERT_NEAR(floorY, -3 * h(), 1e-4f) << "the fourth layer is dug";

    Restart(/*start=*/false);
    ASSERT_EQ(cells().RemainingCells(), 16);
    for (std::size_t i = 0; i < floorPositions.size(); ++i) {
        const MineCell* cell = cells().currentFloorCells[i];
        EXPECT_EQ(Local(cell), floorPositions[i]) << "floor cell " << i;
        EXPECT_FALSE(cell->isUsed);
        EXPECT_EQ(cell->Mesh()->material(), Utilities::HighlightedCellMaterial());
        EXPECT_EQ(cell->poolTag,
                  Local(cell).x == 0 && Local(cell).z == 0 ? PoolTag::RoundedCell : PoolTag::Dirt);
    }
    EXPECT_EQ(cells().cells.size(), waiting / 25 * 25);
    // The next layer lies one step below the floor, neither inside it nor with a gap.
    for (std::size_t i = 0; i < cells().cells.size(); ++i) {
        const float layerY = floorY - h() * static_cast<float>(1 + i / 25);
        ASSERT_NEAR(Local(cells().cells[i]).y, layerY, 1e-3f) << "waiting cell " << i;
    }
    EXPECT_EQ(depth().currentY, savedDepth);
    EXPECT_EQ(cells().ForegroundY, foreground);
    Frame();
    EXPECT_EQ(depth().currentY, savedDepth);

    // Digging on: when the floor is used up the next layer is taken, and the depth keeps pace with it.
    TakeFloors(1);
    EXPECT_NEAR(Local(cells().currentFloorCells.front()).y, floorY - h(), 1e-3f);
    EXPECT_NEAR(depth().currentY, savedDepth - h(), 1e-4f);
    EXPECT_NEAR(cells().ForegroundY, foreground - 0.33f, 1e-5f);
}

TEST_F(MineSave, SavingTwiceWithoutPlayingWritesTheSameMine) {
    Build();
    ParkMinecart();  // the loose piece stays loose
    TakeFloors(2);
    cells().currentFloorCells[0]->Destruct();
    cells().currentFloorCells[0]->SpawnResource(PoolTag::Resource3);
    LandPieces();
    scene().SendApplicationPause(true);
    const SaveObject first = *SaveManager::Load();
    Restart(/*start=*/false);
    ParkMinecart();
    Frame();
    scene().SendApplicationPause(true);
    const SaveObject second = *SaveManager::Load();
    const LevelData& a = first.levels[0];
    const LevelData& b = second.levels[0];
    EXPECT_EQ(a.remainingCellsOnFloor, 24);
    EXPECT_EQ(b.remainingCellsOnFloor, a.remainingCellsOnFloor);
    ASSERT_EQ(b.cells.size(), a.cells.size());
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        EXPECT_NEAR(b.cells[i].y, a.cells[i].y, 1e-3f) << i;
        EXPECT_EQ(b.cells[i].x, a.cells[i].x) << i;
        EXPECT_EQ(b.cells[i].z, a.cells[i].z) << i;
    }
    ASSERT_EQ(b.dropedResources.size(), a.dropedResources.size());
    for (std::size_t i = 0; i < a.dropedResources.size(); ++i) {
        // Lying pieces are physical bodies: a physics step may settle them a little.
        EXPECT_EQ(b.dropedResources[i].PoolTag, a.dropedResources[i].PoolTag);
        EXPECT_NEAR(b.dropedResources[i].x, a.dropedResources[i].x, 1e-2f);
        EXPECT_NEAR(b.dropedResources[i].y, a.dropedResources[i].y, 1e-2f);
        EXPECT_NEAR(b.dropedResources[i].z, a.dropedResources[i].z, 1e-2f);
    }
    EXPECT_EQ(b.currentY, a.currentY);
    EXPECT_EQ(b.cameraPositionY, a.cameraPositionY);
    EXPECT_EQ(b.foregroundY, a.foregroundY);
}

// What a restore has to give back as the uninterrupted run had it: the heights that follow the floor
// and where every cell is.
struct MineMoment {
    float depth = 0, cameraTarget = 0, pile = 0, buckets = 0, foreground = 0;
    std::vector<engine::Vector3> floor, waiting;
};

// How many cells of the floor are left when the game is saved: 0 is the frame between the last cell
// breaking and the next request for a cell, which takes the next floor.
struct FloorMomentCase {
    const char* name;
    int cellsLeft;
};

// How the test log names the case.
void PrintTo(const FloorMomentCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreAtFloorMoment : public MineWorld, public ::testing::WithParamInterface<FloorMomentCase> {
  protected:
    MineMoment Now() {
        MineMoment m;
        m.depth = depth().currentY;
        m.cameraTarget = cameraRig().Y();
        m.pile = objects().conveyor->droppedResourceParent->position().y;
        m.buckets = objects().conveyor->positionsParent->position().y;
        m.foreground = cells().ForegroundY;
        for (const MineCell* cell : cells().currentFloorCells) m.floor.push_back(Local(cell));
        for (const MineCell* cell : cells().cells) m.waiting.push_back(Local(cell));
        return m;
    }
    // Long enough for the camera to finish its glide: whether the buckets follow a floor change depends
    // on where the camera is.
    void Settle() {
        for (int i = 0; i < 200; ++i) Frame(0.05f);
    }
    // From the save, with its crew standing still: the tests dig by hand, the same way in both runs.
    void Restore() {
        StartOver(/*start=*/false);
        for (const engine::ObjectRef<Miner>& miner : roster().miners) miner->SetEnabled(false);
        Frame();
        Settle();
    }
    static void ExpectSame(const MineMoment& restored, const MineMoment& run, const std::string& when) {
        SCOPED_TRACE(when);
        EXPECT_NEAR(restored.depth, run.depth, 1e-4f);
        EXPECT_NEAR(restored.cameraTarget, run.cameraTarget, 1e-4f);
        EXPECT_NEAR(restored.pile, run.pile, 1e-4f);
        EXPECT_NEAR(restored.buckets, run.buckets, 1e-4f);
        EXPECT_NEAR(restored.foreground, run.foreground, 1e-4f);
        auto same = [](const std::vector<engine::Vector3>& a, const std::vector<engine::Vector3>& b,
                       const char* what) {
            ASSERT_EQ(a.size(), b.size()) << what;
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].x, b[i].x) << what << " " << i;
                ASSERT_NEAR(a[i].y, b[i].y, 1e-3f) << what << " " << i;
                ASSERT_EQ(a[i].z, b[i].z) << what << " " << i;
            }
        };
        same(restored.floor, run.floor, "floor cell");
        same(restored.waiting, run.waiting, "waiting cell");
    }
};

TEST_P(RestoreAtFloorMoment, GoesOnAsTheUninterruptedRunAndASecondRestoreChangesNothing) {
    Build();
    DigFloors(3);
    const std::vector<MineCell*> floor = cells().currentFloorCells;
    for (std::size_t i = 0; i < floor.size() - static_cast<std::size_t>(GetParam().cellsLeft); ++i)
        floor[i]->Destruct();
    ASSERT_EQ(cells().RemainingCells(), GetParam().cellsLeft);
    Settle();
    const MineMoment saved = Now();
    scene().SendApplicationQuit();
    // A crew in the save: the roster places it on the floor during the creation steps, as in play.
    SaveObject save = *SaveManager::Load();
    save.levels[0].miners = {MinerData(0), MinerData(0)};
    save.levels[0].minersCount = 2;
    ASSERT_TRUE(SaveManager::Save(save));

    // The uninterrupted run goes on: the next request for a cell, then one more floor dug out.
    cells().GetMineCell({0, 0, 0});
    Settle();
    const MineMoment nextRequest = Now();
    DigFloors(1);
    Settle();
    const MineMoment floorLater = Now();

    Restore();
    ExpectSame(Now(), saved, "restored");
    scene().SendApplicationQuit();
    Restore();
    ExpectSame(Now(), saved, "saved and restored again");
    cells().GetMineCell({0, 0, 0});
    Settle();
    ExpectSame(Now(), nextRequest, "the next request");
    DigFloors(1);
    Settle();
    ExpectSame(Now(), floorLater, "one floor later");
}

INSTANTIATE_TEST_SUITE_P(Moments, RestoreAtFloorMoment,
                         ::testing::Values(FloorMomentCase{"DugOut", 0}, FloorMomentCase{"OneLeft", 1},
                                           FloorMomentCase{"OneDug", 24}, FloorMomentCase{"JustTaken", 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh game's save with one thing spoiled in the current record.
struct BadSaveCase {
    const char* name;
    void (*spoil)(LevelData&);
    const char* why;
};

// How the test log names the case.
void PrintTo(const BadSaveCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const BadSaveCase kBadSaves[] = {
    {"NegativeFloorCount", [](LevelData& r) { r.remainingCellsOnFloor = -1; },
     "remainingCellsOnFloor -1 is negative"},
    {"FloorCountPastTheList",
     [](LevelData& r) { r.remainingCellsOnFloor = static_cast<int>(r.cells.size()) + 1; },
     "remainingCellsOnFloor 501 is more than its 500 cells"},
    {"NaNCell", [](LevelData& r) { r.cells[3].x = kNaN; }, "cell 3 lies at no finite position"},
    {"InfiniteCell", [](LevelData& r) { r.cells[499].y = -kInf; }, "cell 499 lies at no finite position"},
    {"FarCell", [](LevelData& r) { r.cells[0].z = 1.5e6f; },
     "cell 0 lies at no finite position within +-1e6"},
    {"NaNPiece",
     [](LevelData& r) {
         r.dropedResources.push_back({0, kNaN, 0, PoolTag::Resource});
     },
     "dropedResources 0 lies at no finite position"},
    {"FarStackedPiece",
     [](LevelData& r) {
         r.stackResources.push_back({-2e6f, 0, 0, PoolTag::Resource2});
     },
     "stackResources 0 lies at no finite position"},
    {"InfiniteDepth", [](LevelData& r) { r.currentY = kInf; }, "a height is not a finite number"},
    {"NaNCameraHeight", [](LevelData& r) { r.cameraPositionY = kNaN; }, "a height is not a finite number"},
    {"CellKindAsPiece",
     [](LevelData& r) {
         r.dropedResources.push_back({0, 0, 0, PoolTag::Dirt});
     },
     "dropedResources 0 is of kind Dirt, not a resource piece"},
    {"NoFloorAndNoLayer",
     [](LevelData& r) {
         r.cells.resize(24);
         r.remainingCellsOnFloor = 0;
     },
     "no floor and only 24 cells"},
    // Levels come from merges of levels 0 to 4; anything else has no pickaxe, models or pieces per hit.
    {"MinerBelowLevelZero",
     [](LevelData& r) {
         r.miners = {MinerData(0), MinerData(-1)};
     },
     "miner 1 has level -1, not 0 to 5"},
    {"MinerAboveTheTopLevel",
     [](LevelData& r) {
         r.miners = {MinerData(6), MinerData(5)};
     },
     "miner 0 has level 6, not 0 to 5"},
};

class BadSave : public MineWorld, public ::testing::WithParamInterface<BadSaveCase> {};

TEST_P(BadSave, IsRefusedWithItsReasonAndAFreshMineStarts) {
    Build();
    scene().SendApplicationQuit();
    SaveObject save = *SaveManager::Load();
    ASSERT_TRUE(SaveManager::IsUsableSave(save));
    GetParam().spoil(save.levels[0]);
    std::string why;
    EXPECT_FALSE(SaveManager::IsUsableSave(save, &why));
    EXPECT_NE(why.find(std::string("mine record 1: ") + GetParam().why), std::string::npos) << why;
    ASSERT_TRUE(SaveManager::Save(save));

    engine::LogCapture log;
    StartOver(/*start=*/false);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Filed to load save file!"));
    bool reasonLogged = false;
    for (const std::string& line : log.Messages(LogLevel::Error))
        reasonLogged = reasonLogged || line.find(GetParam().why) != std::string::npos;
    EXPECT_TRUE(reasonLogged) << "the log says why";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Save not found, create new empty save!"));
    EXPECT_EQ(cells().cells.size(), 500u) << "a fresh mine";
    EXPECT_TRUE(pieces().isEmpty());
    EXPECT_EQ(depth().currentY, 3.99f);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSave, ::testing::ValuesIn(kBadSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MineSave, ValuesAtTheLimitsArePlayable) {
    Build();
    scene().SendApplicationQuit();
    SaveObject save = *SaveManager::Load();
    LevelData& r = save.levels[0];
    r.cells[7].x = 1e6f;
    r.dropedResources.push_back({-1e6f, 1e6f, 0, PoolTag::Resource3});
    r.remainingCellsOnFloor = static_cast<int>(r.cells.size());
    std::string why;
    EXPECT_TRUE(SaveManager::IsUsableSave(save, &why)) << why;
}

// 100,000 waiting cells and 20,000 loose pieces: starts, plays and saves back without losing any.
TEST_F(MineSave, AnExtremeSaveStartsPlaysAndSavesBackWhole) {
    const SaveObject large = LargeSave();
    const LevelData& saved = large.levels[2];
    ASSERT_TRUE(SaveManager::Save(large));
    Build(/*start=*/false);
    ParkMinecart();  // every piece stays loose
    Frame();
    ASSERT_EQ(progress().CurrentMineIndex(), 3);
    ASSERT_EQ(cells().RemainingCells(), saved.remainingCellsOnFloor);
    EXPECT_EQ(cells().WaitingCount(), saved.cells.size() - 3);
    EXPECT_EQ(pieces().resources.size(), saved.dropedResources.size());

    // Play: 90 hits, through the restored floor and into the layers below, throwing pieces on every hit.
    for (int round = 0; round < 3; ++round) {
        for (int hit = 0; hit < 30; ++hit) {
            MineCell* cell = cells().GetMineCell({0, 0, 0});
            cell->TakeDamage(1);
            cell->SpawnResource(1);
            if (cell->HP <= 0) cell->Destruct();
        }
        for (int i = 0; i < 10; ++i) Frame();
    }
    const std::size_t cellsNow = static_cast<std::size_t>(cells().RemainingCells()) + cells().WaitingCount();
    const std::size_t piecesNow = pieces().resources.size();
    EXPECT_GT(piecesNow, saved.dropedResources.size());

    scene().SendApplicationQuit();
    const SaveObject back = *SaveManager::Load();
    const LevelData& r = back.levels[2];
    EXPECT_EQ(r.cells.size(), cellsNow);
    EXPECT_EQ(r.remainingCellsOnFloor, cells().RemainingCells());
    EXPECT_EQ(r.dropedResources.size(), piecesNow);
    for (std::size_t i = 0; i < saved.dropedResources.size(); ++i) {
        ASSERT_EQ(r.dropedResources[i].PoolTag, saved.dropedResources[i].PoolTag) << "piece " << i;
    }
}

}  // namespace

// A deep mine is built only near its floor. The layers below wait unbuilt: they count as waiting, are saved
// as the cells they will be, are built exactly there as the floor comes down, and new layers are generated
// only when all the waiting cells together run short, as if every layer had been built from the start.
TEST_F(MineSave, TheUnbuiltLayersOfADeepMineCountAreSavedAndBuiltWhereTheyWillStand) {
    SaveObject deep = LargeSave();
    LevelData& level = deep.levels[2];
    level.cells.resize(3 + 25 * 100);  // the floor's three, then 100 layers
    level.dropedResources.clear();
    ASSERT_TRUE(SaveManager::Save(deep));
    Build(/*start=*/false);
    Frame();
    ASSERT_EQ(cells().cells.size(), 25u * Generator::kBuiltOnRestore);
    ASSERT_EQ(cells().WaitingCount(), 2500u);
    std::vector<MineCellData> unbuilt;
    generator().AppendUnbuiltRecords(unbuilt);
    ASSERT_EQ(unbuilt.size(), 2500u - cells().cells.size());
    const std::vector<MineCellData> savedNow = cells().GetSellsToSave();
    ASSERT_EQ(savedNow.size(), 3u + 2500u);
    EXPECT_TRUE(std::equal(unbuilt.begin(), unbuilt.end(),
                           savedNow.end() - static_cast<std::ptrdiff_t>(unbuilt.size())));

    // The development key's batch goes below the unbuilt layers, unbuilt too.
    scene().input().FeedKeyDown(engine::Key::G);
    Frame();
    ASSERT_EQ(cells().cells.size(), 25u * Generator::kBuiltOnRestore);
    ASSERT_EQ(cells().WaitingCount(), 3000u);
    unbuilt.clear();
    generator().AppendUnbuiltRecords(unbuilt);

    // Each floor taken is one layer fewer waiting; below 750 waiting a batch of 500 is generated.
    std::vector<MineCell*> built;  // in the order they were built
    std::unordered_set<MineCell*> known;
    const auto note = [&] {
        for (MineCell* cell : cells().cells) {
            if (known.insert(cell).second) built.push_back(cell);
        }
    };
    note();
    std::size_t expected = 3000;
    for (int floor = 0; floor < 120; ++floor) {
        for (MineCell* cell : cells().currentFloorCells) cell->isUsed = true;
        cells().GetMineCell({0, 0, 0});
        expected -= 25;
        if (expected < MineCellsHandler::kTopUpBelow) expected += 500;
        ASSERT_EQ(cells().WaitingCount(), expected) << "floor " << floor;
        ASSERT_GE(cells().cells.size(), 25u) << "the next floor is always built";
        note();
    }
    // The cells built since hold, in order, the records saved for them.
    ASSERT_GE(built.size(), 25u * Generator::kBuiltOnRestore + unbuilt.size());
    for (std::size_t i = 0; i < unbuilt.size(); ++i) {
        const MineCell& cell = *built[25u * Generator::kBuiltOnRestore + i];
        const engine::Vector3 p = Local(&cell);
        ASSERT_EQ((MineCellData{p.x, p.y, p.z, cell.poolTag}), unbuilt[i]) << "cell " << i;
    }
}

// The key's batches wait unbuilt, yet the save holds them as the cells they will be: the very records the
// built layers give, so that the save starts again as the same mine.
TEST_F(MineSave, ASaveAfterKeyPressesHoldsTheKeysLayersAsIfBuilt) {
    Build();
    TakeFloors(2);
    for (int press = 0; press < 3; ++press) {
        scene().input().FeedKeyDown(engine::Key::G);
        Frame();
    }
    const std::size_t waiting = cells().WaitingCount();
    ASSERT_EQ(waiting, 975u - 25u + 3u * 500u);
    scene().SendApplicationPause(true);
    const std::vector<MineCellData> saved = SaveManager::Load()->levels[0].cells;
    ASSERT_EQ(saved.size(), 25u + waiting);

    const std::vector<MineCell*>& built = generator().BuildUnbuiltLayers(generator().unbuiltLayers());
    cells().cells.insert(cells().cells.end(), built.begin(), built.end());
    EXPECT_EQ(cells().GetSellsToSave(), saved) << "built, the layers give the same records";

    StartOver();
    EXPECT_EQ(cells().WaitingCount(), waiting);
    EXPECT_EQ(cells().GetSellsToSave(), saved);
}
