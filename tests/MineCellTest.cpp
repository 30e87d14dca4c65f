#include <gtest/gtest.h>

#include <optional>

#include "engine/effects/FeedbackPlayer.h"
#include "mine/DestroyedCell.h"
#include "support/MineWorld.h"

namespace {

class Cells : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        Build();
        // The returned cell is ignored: the call is made before the current floor's list is
        // indexed on the next line.
        cells().GetMineCell({0, 0, 0});
        cell = cells().currentFloorCells[6];
    }
    // Which crack model is shown, if any; fails when more than one is.
    std::optional<int> ShownCrack() const {
        std::optional<int> shown;
        for (std::size_t i = 0; i < cell->cracks.size(); ++i) {
            if (!cell->cracks[i]->activeSelf()) continue;
            // This check does not stop the loop, so with two models active the test is marked
            // failed and the later index is returned.
            EXPECT_FALSE(shown.has_value()) << "two cracks shown";
            shown = static_cast<int>(i);
        }
        return shown;
    }
    MineCell* cell = nullptr;
};

// Hits in a row from a starting HP, and the crack model shown after each (-1: none).
struct CrackCase {
    const char* name;
    int startHP;
    std::vector<int> hits;
    // Read with the same index as hits, so it needs at least as many entries.
    std::vector<int> shown;
};

// How the test log names the case.
void PrintTo(const CrackCase& c, std::ostream* os) {
    *os << c.name;
}

class Cracks : public Cells, public ::testing::WithParamInterface<CrackCase> {};

TEST_P(Cracks, TheModelForTheHitPointsLeftIsShownWithinTheModelsThereAre) {
    const CrackCase& c = GetParam();
    ASSERT_EQ(cell->cracks.size(), 3u);
    cell->HP = c.startHP;
    // Plays are counted as a difference, so the check does not depend on the count starting at
    // zero.
    const int playsBefore = cell->damageFeedback->playCount();
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
        cell->TakeDamage(c.hits[i]);
        EXPECT_EQ(ShownCrack().value_or(-1), c.shown[i]) << "after hit " << i << ", HP " << cell->HP;
    }
    EXPECT_EQ(cell->damageFeedback->playCount() - playsBefore, static_cast<int>(c.hits.size()))
        << "every hit plays the feedback, at 0 HP and below too";
}

// With three models, 1 to 3 hit points left show model HP - 1, and other values leave the display
// as it was. From 4, single hits leave 3, 2, 1, 0 and -1, giving models 2, 1, 0, then 0 kept
// twice. In the big-hit case 4 - 2 = 2 shows model 1, and the next hit leaves -3 with model 1
// still up. Starting at 0, no model was ever shown, so none appears. The names become part of the
// test names and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Cases, Cracks,
                         ::testing::Values(CrackCase{"OneByOne", 4, {1, 1, 1, 1, 1}, {2, 1, 0, 0, 0}},
                                           CrackCase{"MoreHitPointsThanModels", 6, {1, 1, 1}, {-1, -1, 2}},
                                           CrackCase{"BigHitSkipsAModel", 4, {2, 5}, {1, 1}},
                                           CrackCase{"AlreadyBroken", 0, {1, 3}, {-1, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cells, HitPointsGoBelowZero) {
    cell->HP = 1;
    cell->TakeDamage(3);
    EXPECT_EQ(cell->HP, -2);
}

// Where a cell stands (world x and z) and what every piece it drops may land on.
struct DropCase {
    const char* name;
    float x, z;
};

// How the test log names the case.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class DropBounds : public Cells, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropBounds, AJitterThatWouldCarryAPiecePastTheBoundsIsDropped) {
    const DropCase& c = GetParam();
    cell->transform().SetPosition({c.x, 0.4f, c.z});
    // Read back from the transform because the comparisons below are exact, and setting a world
    // position may round.
    const engine::Vector3 at = cell->transform().position();
    ASSERT_NEAR(at.x, c.x, 1e-6f);
    int keptX = 0, droppedX = 0;
    for (int i = 0; i < 400; ++i) cell->SpawnResource(PoolTag::Resource);
    ASSERT_EQ(pieces().resources.size(), 400u);
    for (Resource* piece : pieces().resources) {
        const ResourceParabola& flight = *piece->parabolaMovement;
        EXPECT_EQ(flight.startPosition, at) << "pieces start from the cell";
        EXPECT_EQ(flight.endPosition.y, depth().currentY) << "and fly to the depth";
        for (auto [end, from] :
             {std::pair{flight.endPosition.x, at.x}, std::pair{flight.endPosition.z, at.z}}) {
            // An end equal to the start skips the bounds check because the cell itself may stand
            // outside them, as at -1.9 or 2.5; only an end that jitter has moved must lie between
            // -1.6 and 2.2.
            if (end == from) continue;  // jitter dropped (or drawn as zero)
            EXPECT_GT(end, -1.6f);
            EXPECT_LT(end, 2.2f);
            EXPECT_LE(std::abs(end - from), 0.75f + 1e-6f);
        }
        (flight.endPosition.x == at.x ? droppedX : keptX)++;
        const float s = piece->transform().localScale().x;
        EXPECT_GE(s, 0.15f);
        EXPECT_LE(s, 0.25f);
        EXPECT_EQ(piece->place(), PiecePlace::Flying);
    }
    EXPECT_GT(keptX, 0);
    // From x = 2.0 a jitter of 0.2 or more would reach the 2.2 bound, so among 400 pieces some
    // must keep the cell's x. From 0.3 the reach is only -0.45 to 1.05, so nothing has to be
    // dropped and the check is skipped.
    if (c.x > 1.4f || c.x < -0.84f) {
        EXPECT_GT(droppedX, 0) << "near an edge some jitter has to go";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DropBounds,
                         ::testing::Values(DropCase{"NearTheFarEdge", 2.0f, 0.3f},
                                           DropCase{"AtTheNearEdge", -1.9f, -1.9f},
                                           DropCase{"InTheMiddle", 0.3f, 0.3f},
                                           DropCase{"FarCorner", 2.5f, 2.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cells, AHitDropsThePiecesOfItsMergeLevelInKindOrder) {
    // Level n reads row n - 1, and each column is a piece kind. Level 2 gives two of the first
    // kind and one of the second; level 3 adds two of the second and three of the third, eight in
    // all.
    BalanceInspector::Instance().resourcesInMerge = {{1, 0, 0}, {2, 1, 0}, {0, 2, 3}};
    cell->SpawnResource(2);
    cell->SpawnResource(3);
    std::vector<PoolTag> kinds;
    for (Resource* piece : pieces().resources) kinds.push_back(piece->poolTag);
    EXPECT_EQ(kinds, (std::vector<PoolTag>{PoolTag::Resource, PoolTag::Resource, PoolTag::Resource2,
                                           PoolTag::Resource2, PoolTag::Resource2, PoolTag::Resource3,
                                           PoolTag::Resource3, PoolTag::Resource3}));
}

TEST_F(Cells, ADestroyedCellLeavesTheFloorAndItsPoolAndAnEffectInItsPlace) {
    cell->HP = 2;
    // One hit point left puts up model 0, so the later check that it is hidden has something to
    // prove.
    cell->TakeDamage(1);
    ASSERT_TRUE(cell->cracks[0]->activeSelf());
    const engine::Vector3 where = cell->transform().position();
    // Taken before the cell breaks, since the pool may already hold other dirt cells.
    const std::size_t stored = PoolManager::Instance().InactiveCount(PoolTag::Dirt);
    cell->Destruct();
    EXPECT_TRUE(cell->isUsed);
    EXPECT_TRUE(cell->isDestroyed);
    EXPECT_FALSE(cell->gameObject().activeSelf());
    EXPECT_FALSE(cell->cracks[0]->activeSelf()) << "cracks are hidden in the pool";
    EXPECT_EQ(cells().RemainingCells(), 24);
    EXPECT_EQ(PoolManager::Instance().InactiveCount(PoolTag::Dirt), stored + 1) << "back in its pool";

    std::vector<DestroyedCell*> effects = scene().FindObjectsOfType<DestroyedCell>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->transform().position(), where);
    EXPECT_TRUE(effects[0]->started);
    EXPECT_EQ(effects[0]->cellParts.size(), 8u);
}

TEST_F(Cells, ARecycledCellComesBackPlainAndUnclaimed) {
    ASSERT_EQ(cell->Mesh()->material(), Utilities::HighlightedCellMaterial());
    cell->Destruct();
    const std::vector<MineCell*>& batch = generator().SpawnCells(0);
    // The most recently returned cell is the next one handed out: the batch's first dirt cell.
    ASSERT_EQ(batch[1], cell);
    EXPECT_EQ(cell->Mesh()->material(), Utilities::BaseCellMaterial())
        << "no floor highlight in a deep layer";
    EXPECT_FALSE(cell->isUsed);
    EXPECT_FALSE(cell->isDestroyed);
    EXPECT_TRUE(cell->gameObject().activeSelf());
    EXPECT_EQ(cell->HP, BalanceInspector::Instance().baseCellHP);
    EXPECT_LT(cell->transform().localPosition().y, -19 * h());
}

TEST_F(Cells, TheBreakApartEffectShrinksAndGoesBackOnTheFirstFrameItOutlivesItsTime) {
    cell->Destruct();
    DestroyedCell& effect = *scene().FindObjectsOfType<DestroyedCell>().at(0);
    effect.cellVanishTime = 0.5f;
    float lastScale = 1;
    // 0.125 s steps are exact: the age is 0.5 after four frames, not yet more than the time.
    for (int frame = 1; frame <= 4; ++frame) {
        Frame(0.125f);
        ASSERT_TRUE(effect.gameObject().activeSelf()) << "frame " << frame;
        const float s = effect.cellParts[0]->localScale().x;
        EXPECT_LT(s, lastScale);
        EXPECT_GT(s, 0.05f);
        // The first and last parts are both watched: part 0 must get smaller each frame, and part
        // 7 must match the effect's common scale.
        EXPECT_EQ(effect.cellParts[7]->localScale(), effect.scale);
        lastScale = s;
    }
    // The fifth step brings the age to 0.625, past 0.5, and the effect returns to its pool.
    Frame(0.125f);
    EXPECT_FALSE(effect.gameObject().activeSelf());
    EXPECT_FALSE(effect.started);
    // Exactly one effect is stored, so the next broken cell can take this same object and the
    // reference stays good for the checks below.
    EXPECT_EQ(PoolManager::Instance().InactiveCount(PoolTag::DestroyedCell), 1u);

    // Used again, it starts from full size.
    cells().currentFloorCells[0]->Destruct();
    EXPECT_TRUE(effect.started);
    EXPECT_EQ(effect.cellParts[3]->localScale(), engine::Vector3::one());
    EXPECT_EQ(effect.time, 0.0f);
}

}  // namespace
