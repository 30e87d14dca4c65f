#include <gtest/gtest.h>

#include <cmath>

#include "core/Background.h"
#include "core/PoolObject.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"
#include "transport/ConeyorRail.h"
#include "transport/Conveyor.h"

namespace {

using Generation = MineWorld;

// Local height of layer `layer` below a start height, stepped down as the generator does.
float LayerHeight(float start, int layer, float step) {
    float y = start;
    for (int i = 0; i < layer; ++i) y -= step;
    return y;
}

// Every cell of the list, in order, is layer by layer (j outer, k inner) at local (1.1 j, y, -1.1 k),
// a corner cell with no rotation at (0, y, 0) and dirt elsewhere.
void ExpectLayers(const std::vector<MineCell*>& list, std::size_t first, int layers, float startY, float step,
                  int hp) {
    ASSERT_GE(list.size(), first + static_cast<std::size_t>(layers) * 25);
    for (int layer = 0; layer < layers; ++layer) {
        const float y = LayerHeight(startY, layer, step);
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k) {
                const MineCell& cell = *list[first + static_cast<std::size_t>(25 * layer + 5 * j + k)];
                const engine::Vector3 p = cell.transform().localPosition();
                SCOPED_TRACE(::testing::Message() << "layer " << layer << " j " << j << " k " << k);
                EXPECT_FLOAT_EQ(p.x, 1.1f * static_cast<float>(j));
                EXPECT_FLOAT_EQ(p.y, y);
                EXPECT_FLOAT_EQ(p.z, -1.1f * static_cast<float>(k));
                EXPECT_EQ(cell.poolTag, j == 0 && k == 0 ? PoolTag::RoundedCell : PoolTag::Dirt);
                EXPECT_EQ(cell.HP, hp);
                EXPECT_TRUE(cell.gameObject().activeSelf());
                if (j == 0 && k == 0) {
                    EXPECT_EQ(cell.transform().localRotation(), engine::Quaternion::identity());
                }
            }
        }
    }
}

TEST_F(Generation, FreshMineGetsTwentyLayersOfCellsWithAForegroundAndABackgroundEach) {
    Build();
    const std::vector<MineCell*>& waiting = cells().cells;
    ASSERT_EQ(waiting.size(), 500u);
    ExpectLayers(waiting, 0, 20, 0.0f, h(), BalanceInspector::Instance().baseCellHP);
    for (const MineCell* cell : waiting)
        EXPECT_EQ(&cell->transform().parent()->gameObject(), &objects().mine.cellParent->gameObject());
    EXPECT_FLOAT_EQ(generator().currentY, LayerHeight(0, 20, h()));
    EXPECT_EQ(scene().ActiveComponents<ConeyorRail>().size(), 6u) << "a rail segment per three of 20 layers";
    EXPECT_EQ(generator().tempLayers, 0);

    // Foregrounds alternate from Foreground2, 0.33 apart from -0.85; backgrounds from Background2, 0.75
    // apart from -1.25; all at world (0, y, 0) turned 45 degrees.
    const auto& foregrounds = generator().foregrounds;
    ASSERT_EQ(foregrounds.size(), 20u);
    std::vector<Background*> backgrounds = scene().FindObjectsOfType<Background>();
    ASSERT_EQ(backgrounds.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const auto* fg = foregrounds[i]->GetComponent<PoolObject>();
        ASSERT_NE(fg, nullptr);
        EXPECT_EQ(fg->poolTag, i % 2 == 0 ? PoolTag::Foreground2 : PoolTag::Foreground1);
        const engine::Vector3 fp = foregrounds[i]->transform().position();
        EXPECT_NEAR(fp.y, -0.85f - 0.33f * static_cast<float>(i), 1e-4f);
        EXPECT_EQ(fp.x, 0.0f);
        EXPECT_EQ(fp.z, 0.0f);
        EXPECT_TRUE(
            engine::ApproxEqual(foregrounds[i]->transform().rotation(), engine::Quaternion::Euler(0, 45, 0)));
        EXPECT_EQ(backgrounds[i]->poolTag, i % 2 == 0 ? PoolTag::Background2 : PoolTag::Background1);
        EXPECT_NEAR(backgrounds[i]->transform().position().y, -1.25f - 0.75f * static_cast<float>(i), 1e-4f);
    }
    EXPECT_FLOAT_EQ(foregrounds[1]->transform().position().y, -1.18f);
    EXPECT_FLOAT_EQ(backgrounds[1]->transform().position().y, -2.0f);
    EXPECT_NEAR(generator().foregroundY, -0.85f - 20 * 0.33f, 1e-4f);
    EXPECT_NEAR(generator().backgroundY, -1.25f - 20 * 0.75f, 1e-4f);
}

class BatchSize : public MineWorld, public ::testing::WithParamInterface<int> {};

TEST_P(BatchSize, EveryBatchIsTwentyLayersWhateverIsAsked) {
    Build();
    const float startY = generator().currentY;
    const std::vector<MineCell*>& batch = generator().SpawnCells(GetParam());
    ASSERT_EQ(batch.size(), 500u);
    ExpectLayers(batch, 0, 20, startY, h(), BalanceInspector::Instance().baseCellHP);
    EXPECT_EQ(scene().ActiveComponents<ConeyorRail>().size(), 12u) << "each batch tells of its own 20 layers";
    // The alternations carry on from the first batch: 20 layers later they stand where they started.
    EXPECT_EQ(generator().foregrounds[20]->GetComponent<PoolObject>()->poolTag, PoolTag::Foreground2);
    EXPECT_NEAR(generator().foregrounds[20]->transform().position().y, -0.85f - 20 * 0.33f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(AnyArgument, BatchSize, ::testing::Values(0, 1, 20, 37, -5), PrintedName());

TEST_F(Generation, ConsecutiveBatchesComeInTheSameListWithNewContents) {
    Build();
    const std::vector<MineCell*>& first = generator().SpawnCells(20);
    const std::vector<MineCell*> firstCopy = first;
    const std::vector<MineCell*>& second = generator().SpawnCells(20);
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(second.size(), 500u);
    EXPECT_NE(second.front(), firstCopy.front()) << "a caller that kept the list sees it change";
    EXPECT_LT(second.front()->transform().localPosition().y, firstCopy.back()->transform().localPosition().y);
}

TEST_F(Generation, RemovingAForegroundReturnsTheTopmostToItsPool) {
    Build();
    engine::GameObject* top = generator().foregrounds.front();
    engine::GameObject* next = generator().foregrounds[1];
    generator().RemoveForeground();
    EXPECT_FALSE(top->activeSelf());
    EXPECT_EQ(generator().foregrounds.size(), 19u);
    EXPECT_EQ(generator().foregrounds.front(), next);
    EXPECT_EQ(PoolManager::Instance().InactiveCount(PoolTag::Foreground2), 1u);
}

// A long run: floors dug out one after another, the camera gliding down after each. Every background
// strip and rail segment that hangs wholly above what the camera can see goes back to its pool at the next
// floor; the ones still out are all below that height, or came with the newest batch.
TEST_F(Generation, PiecesFarAboveTheCameraGoBackSoALongRunsWorldStaysTheSameSize) {
    Build();
    struct Counts {
        std::size_t objects, backgrounds, rails;
    };
    std::vector<Counts> counts;
    for (int stage = 0; stage < 3; ++stage) {
        for (int floor = 0; floor < 100; ++floor) {
            DigFloors(1);
            for (int i = 0; i < 4; ++i) Frame(0.5f);  // the glide and the break-apart effects end
        }
        counts.push_back({scene().objectCount(), scene().ActiveComponents<Background>().size(),
                          scene().ActiveComponents<ConeyorRail>().size()});

        // Nothing that could be in view has gone: pieces are given back topmost first, and only from above
        // the height the camera can see (it never rises again).
        const float farAbove = cameraRig().FarAboveY();
        const std::vector<engine::GameObject*>& strips = generator().backgrounds;
        EXPECT_EQ(strips.size(), counts.back().backgrounds) << "every strip out is the generator's";
        for (std::size_t i = 1; i < strips.size(); ++i)
            EXPECT_NEAR(strips[i]->transform().position().y, strips[i - 1]->transform().position().y - 0.75f,
                        1e-3f);
        if (!strips.empty()) {
            EXPECT_GT(strips.front()->transform().position().y, farAbove)
                << "the strip above the topmost one out was wholly above the camera's reach";
        }
        const std::vector<ConeyorRail*>& rails = objects().conveyor->rails;
        EXPECT_EQ(rails.size(), counts.back().rails);
        if (!rails.empty()) {
            EXPECT_GT(rails.front()->transform().position().y, farAbove);
        }
    }
    // 100 floors are five batches: each stage ends at the same point of a batch.
    for (std::size_t stage = 1; stage < counts.size(); ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(counts[stage].objects, counts[0].objects);
        EXPECT_LE(counts[stage].backgrounds, 20u) << "at most the newest batch's";
        EXPECT_LE(counts[stage].rails, 6u);
    }
}

// Restoring: the records are (x, y, z, tag); the first `floor` of them are the floor's remaining cells.
struct RestoreCase {
    const char* name;
    int floor;
    int others;
    int expectedLayers;
};

// How the test log names the case.
void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class Restore : public MineWorld, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, FloorCellsGoBackWhereTheyWereAndWholeLayersAreRegeneratedBelow) {
    const RestoreCase& c = GetParam();
    Build();
    std::vector<MineCellData> records;
    // Floor records: the corner is recognised by its position, whatever tag the record holds.
    const MineCellData floorCells[] = {{0, -4.84f, 0, PoolTag::Dirt},
                                       {1.1f, -4.84f, 0, PoolTag::RoundedCell},
                                       {2.2f, -4.84f, -3.3f, PoolTag::Coal}};
    for (int i = 0; i < c.floor; ++i) records.push_back(floorCells[i]);
    for (int i = 0; i < c.others; ++i) records.push_back({9, 9, 9, PoolTag::Stone});  // only counted

    Generator& g = generator();
    g.SpawnCells(0);  // start from a list holding only what the restore appends
    const auto before = g.SpawnCells(0).size();
    ASSERT_EQ(before, 500u);
    const std::vector<MineCell*> restored = g.LoadLevel(records, 3.99f - 3 * h(), -99, -1.84f, c.floor);
    EXPECT_EQ(records.size(), static_cast<std::size_t>(c.others)) << "the floor records leave the list";
    ASSERT_EQ(restored.size(), 500u + static_cast<std::size_t>(c.floor + 25 * c.expectedLayers));

    for (int i = 0; i < c.floor; ++i) {
        const MineCell& cell = *restored[static_cast<std::size_t>(i)];
        const engine::Vector3 p = cell.transform().localPosition();
        EXPECT_EQ(p.x, floorCells[i].x);
        EXPECT_EQ(p.y, floorCells[i].y);
        EXPECT_EQ(p.z, floorCells[i].z);
        EXPECT_EQ(cell.poolTag, i == 0 ? PoolTag::RoundedCell : PoolTag::Dirt);
        EXPECT_EQ(cell.HP, BalanceInspector::Instance().baseCellHP);
    }
    // The regenerated layers stand where a fresh mine had them: the depth is 3.99 - 3h while layer 2
    // (local -2h, where the floor records lie) is dug, so they start at local -3h, one step below that
    // floor, not 3.99 higher inside it.
    const float startY = 3.99f - 3 * h() - 3.99f;
    EXPECT_NEAR(startY, -3 * h(), 1e-5f);
    ExpectLayers(restored, static_cast<std::size_t>(c.floor) + 500, c.expectedLayers, startY, h(),
                 BalanceInspector::Instance().baseCellHP);
    EXPECT_FLOAT_EQ(g.foregroundY, -1.84f - 0.33f * static_cast<float>(c.expectedLayers));
    EXPECT_NEAR(g.backgroundY, -1.25f - 0.75f * static_cast<float>(60 + c.expectedLayers), 1e-3f)
        << "the background argument has no effect";
}

INSTANTIATE_TEST_SUITE_P(Cases, Restore,
                         ::testing::Values(RestoreCase{"NoFloorThirtyOthers", 0, 30, 1},
                                           RestoreCase{"ThreeFloorNoOthers", 3, 0, 0},
                                           RestoreCase{"ThreeFloorFiveHundredOthers", 3, 500, 20},
                                           RestoreCase{"OneFloorFortyNineOthers", 1, 49, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
