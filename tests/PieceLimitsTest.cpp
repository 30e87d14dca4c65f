#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "economy/PieceLimits.h"
#include "support/MineWorld.h"
#include "transport/Conveyor.h"
#include "transport/PieceAudit.h"

namespace {

// How the loose pieces of a case lie.
enum class Pack {
    Grid,     // side by side on the floor and in layers over it, as a pile at rest
    OneSpot,  // all at exactly one spot of the floor
    InCells,  // inside the floor's cells and the layer's under it
    Heaps,    // at random over the floor, up to two units above it
    Mixed,    // a third each: random heaps, a few exact spots, inside cells
};

struct LimitCase {
    const char* name;
    std::size_t loose;
    std::size_t stacked;
    Pack pack;
    bool refused;
};

// How the test log names the case.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

const LimitCase kCases[] = {
    {"LooseAtTheLimitPacked", PieceLimits::kMaxLoose, 0, Pack::Mixed, false},
    {"LooseAtTheLimitOnAGrid", PieceLimits::kMaxLoose, 0, Pack::Grid, false},
    {"LooseBeyondTheLimit", PieceLimits::kMaxLoose + 1, 0, Pack::Grid, true},
    {"StackAtTheLimit", 0, PieceLimits::kMaxStacked, Pack::Grid, false},
    {"StackBeyondTheLimit", 0, PieceLimits::kMaxStacked + 1, Pack::Grid, true},
    {"ThousandsOnOneSpot", 3000, 0, Pack::OneSpot, false},
    {"ThousandsInsideCells", 3000, 0, Pack::InCells, false},
};

class PieceLimitsTable : public MineWorld, public ::testing::WithParamInterface<LimitCase> {
  protected:
    // A game with a crew of two level-2 miners and its floor taken, saved with the case's pieces.
    void WriteCase(const LimitCase& c) {
        WithCrew();
        Build();
        cells().GetMineCell({0, 0, 0});
        Frame();
        floorTop_ = depth().currentY;
        std::vector<engine::Vector3> cellsNear;  // bottom faces of the floor's cells and the next layer's
        for (const MineCell* cell : cells().currentFloorCells)
            cellsNear.push_back(cell->transform().position());
        for (std::size_t i = 0; i < MineCellsHandler::kFloorCells; ++i)
            cellsNear.push_back(cells().cells[i]->transform().position());
        scene().SendApplicationQuit();
        SaveObject save = *SaveManager::Load();
        LevelData& r = save.levels[static_cast<std::size_t>(save.Level - 1)];
        r.miners = {MinerData(2), MinerData(2)};
        r.minersCount = 2;
        r.dropedResources.clear();
        engine::Random rng(5);
        const float lo = Resource::kDropMin + 0.15f;
        const float hi = Resource::kDropMax - 0.15f;
        const PoolTag kinds[] = {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3};
        for (std::size_t i = 0; i < c.loose; ++i) {
            // A mixed pack takes its kinds of place in turn; the spots are then four.
            const Pack kPacked[] = {Pack::Heaps, Pack::OneSpot, Pack::InCells};
            const Pack pack = c.pack == Pack::Mixed ? kPacked[i % 3] : c.pack;
            const auto k = static_cast<int>(c.pack == Pack::Mixed ? i / 3 : i);
            engine::Vector3 at;
            switch (pack) {
                case Pack::Grid:  // 0.3 apart, 12 x 12 a layer
                    at = {lo + 0.3f * static_cast<float>(k % 12),
                          floorTop_ + 0.3f * static_cast<float>(k / 144),
                          lo + 0.3f * static_cast<float>((k / 12) % 12)};
                    break;
                case Pack::OneSpot:
                    at = {0.3f + (c.pack == Pack::Mixed ? 0.5f * static_cast<float>(k % 4) : 0.0f), floorTop_,
                          0.3f};
                    break;
                case Pack::InCells: {
                    const engine::Vector3 cell = cellsNear[static_cast<std::size_t>(k) % cellsNear.size()];
                    at = {cell.x + rng.Range(-0.4f, 0.4f), cell.y + rng.Range(0.2f, 2.0f),
                          cell.z + rng.Range(-0.4f, 0.4f)};
                    break;
                }
                case Pack::Heaps:
                case Pack::Mixed:
                    at = {rng.Range(lo, hi), floorTop_ + rng.Range(0.0f, 2.0f), rng.Range(lo, hi)};
                    break;
            }
            r.dropedResources.push_back({at.x, at.y, at.z, kinds[i % 3]});
        }
        const engine::Vector3 stackAt = objects().conveyor->droppedResourceParent->position();
        for (std::size_t i = 0; i < c.stacked; ++i) {
            r.stackResources.push_back(
                {stackAt.x, stackAt.y + 0.2f * static_cast<float>(i / 15), stackAt.z, kinds[i % 3]});
        }
        ASSERT_TRUE(SaveManager::Save(save));
    }

    // Audited frames; false (with the fault reported) on the first fault.
    bool PlayAudited(float seconds) {
        PieceAudit audit(scene());
        const long long frames = std::lround(seconds * 60);
        for (long long i = 0; i < frames; ++i) {
            Frame();
            if (!audit.Check()) {
                ADD_FAILURE() << audit.failure();
                return false;
            }
            const auto inPhysics = std::count_if(pieces().resources.begin(), pieces().resources.end(),
                                                 [](const Resource* p) { return !p->isWaiting; });
            if (inPhysics > maxInPhysics_) maxInPhysics_ = inPhysics;
        }
        return true;
    }

    float floorTop_ = 0;
    long maxInPhysics_ = 0;
};

// The audit walks every piece each frame: the optimised build plays the whole minute, the debug and
// sanitizer builds (many times slower with 25,000 pieces) its first ten seconds, which hold the start-up's
// batches into physics.
#ifdef NDEBUG
constexpr float kPlaySeconds = 60;
#else
constexpr float kPlaySeconds = 10;
#endif

// At the limits a save plays a minute with every piece accounted for, whatever the pieces' positions, and
// what it saves back is within the limits; beyond them it is refused and kept aside, and a fresh game
// starts.
TEST_P(PieceLimitsTable, AtTheLimitPlaysAMinuteAndBeyondIsRefused) {
    const LimitCase& c = GetParam();
    WriteCase(c);
    std::string why;
    const std::optional<SaveObject> written = SaveManager::Load();
    if (c.refused) {
        EXPECT_FALSE(written.has_value());
        bool keptAside = false;
        for (const auto& entry : std::filesystem::directory_iterator(SavePath().parent_path()))
            keptAside =
                keptAside || entry.path().filename().string().rfind("GameSave.comp3.unreadable-", 0) == 0;
        EXPECT_TRUE(keptAside) << "the refused file is kept aside";
        StartOver();
        EXPECT_TRUE(pieces().isEmpty()) << "a fresh game";
        EXPECT_TRUE(objects().conveyor->IsEmpty());
        return;
    }
    ASSERT_TRUE(written.has_value());
    StartOver(/*start=*/false);
    ASSERT_EQ(pieces().resources.size(), c.loose);
    ASSERT_EQ(objects().conveyor->droppedResources.size(), c.stacked);
    ASSERT_TRUE(PlayAudited(kPlaySeconds));
    // Restored pieces entered physics as fallen ones are put back: never more than a floor's worth at once,
    // besides the pieces the crew threw meanwhile.
    EXPECT_LE(maxInPhysics_,
              MineResourcesHandler::kFloorCapacity + 2 * MineResourcesHandler::kRestoresPerFrame);
    for (const Resource* piece : pieces().resources) {
        if (piece->isWaiting || piece->place() != PiecePlace::Lying) continue;
        const engine::Vector3 p = piece->transform().position();
        const bool inACell = std::any_of(
            cells().currentFloorCells.begin(), cells().currentFloorCells.end(), [&](const MineCell* cell) {
                const engine::Vector3 q = cell->transform().position();
                return std::abs(p.x - q.x) < 0.45f && std::abs(p.z - q.z) < 0.45f && p.y > q.y + 0.1f &&
                       p.y < q.y + h() - 0.4f;
            });
        EXPECT_FALSE(inACell) << "a piece in physics inside a floor cell at " << p.x << " " << p.y << " "
                              << p.z;
    }
    scene().SendApplicationQuit();
    const std::optional<SaveObject> back = SaveManager::Load();
    ASSERT_TRUE(back.has_value()) << "what it saves back is a usable save";
    const LevelData& r = back->levels[static_cast<std::size_t>(back->Level - 1)];
    EXPECT_LE(r.dropedResources.size(), PieceLimits::kMaxLoose);
    EXPECT_LE(r.stackResources.size(), PieceLimits::kMaxStacked);
}

INSTANTIATE_TEST_SUITE_P(Counts, PieceLimitsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
