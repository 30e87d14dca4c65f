#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "progress/StageWatch.h"
#include "support/PrintedName.h"
#include "support/TransportWorld.h"

namespace {

using Stage = StageWatch::Stage;

struct JudgeCase {
    Stage before;
    std::size_t loose;
    std::size_t stack;
    Stage expected;
};

// How the test log names the case.
void PrintTo(const JudgeCase& c, std::ostream* os) {
    *os << StageWatch::Name(c.before) << " loose " << c.loose << " stack " << c.stack;
}

class StageJudge : public ::testing::TestWithParam<JudgeCase> {};

// A backlog makes its stage the slow one from kBacklogFrom pieces and keeps it so down to kBacklogUntil;
// of two backlogs the bigger one holds the mine back.
TEST_P(StageJudge, FromTheBacklogs) {
    const JudgeCase& c = GetParam();
    EXPECT_EQ(StageWatch::Judge(c.before, c.loose, c.stack), c.expected)
        << "before " << StageWatch::Name(c.before) << ", loose " << c.loose << ", stack " << c.stack;
}

constexpr std::size_t kFrom = StageWatch::kBacklogFrom, kUntil = StageWatch::kBacklogUntil;
INSTANTIATE_TEST_SUITE_P(
    Cases, StageJudge,
    ::testing::Values(JudgeCase{Stage::Crew, 0, 0, Stage::Crew},
                      JudgeCase{Stage::Crew, kFrom - 1, kFrom - 1, Stage::Crew},
                      JudgeCase{Stage::Crew, kFrom, 0, Stage::Minecart},
                      JudgeCase{Stage::Crew, 0, kFrom, Stage::Conveyor},
                      // Once slow, a stage stays so until its backlog is under kBacklogUntil.
                      JudgeCase{Stage::Minecart, kUntil, 0, Stage::Minecart},
                      JudgeCase{Stage::Minecart, kUntil - 1, 0, Stage::Crew},
                      JudgeCase{Stage::Conveyor, 0, kUntil, Stage::Conveyor},
                      JudgeCase{Stage::Conveyor, 0, kUntil - 1, Stage::Crew},
                      // The gap holds for the stage that was slow, not for the other.
                      JudgeCase{Stage::Conveyor, kUntil, 0, Stage::Crew},
                      // Both backlogged: the bigger wins, the stack on a tie.
                      JudgeCase{Stage::Crew, kFrom + 5, kFrom, Stage::Minecart},
                      JudgeCase{Stage::Crew, kFrom, kFrom, Stage::Conveyor},
                      JudgeCase{Stage::Minecart, kUntil, kFrom, Stage::Conveyor}),
    PrintedName());

TEST(StageNames, AsTheTimelineWritesThem) {
    EXPECT_STREQ(StageWatch::Name(Stage::Crew), "crew");
    EXPECT_STREQ(StageWatch::Name(Stage::Minecart), "minecart");
    EXPECT_STREQ(StageWatch::Name(Stage::Conveyor), "conveyor");
}

// In the assembled game: the frame round the slow stage's button shows and pulses, the other stays hidden.
class StagePulse : public TransportWorld {
  protected:
    StageWatch& watch() { return *objects().panel.stageWatch; }
};

TEST_F(StagePulse, HiddenWhileTheTransportKeepsUp) {
    Build();
    Frame();
    EXPECT_EQ(watch().stage(), Stage::Crew);
    ASSERT_NE(watch().minecartPulse, nullptr);
    ASSERT_NE(watch().conveyorPulse, nullptr);
    EXPECT_FALSE(watch().minecartPulse->activeSelf());
    EXPECT_FALSE(watch().conveyorPulse->activeSelf());
}

TEST_F(StagePulse, ThePileShowsOnTheConveyorButton) {
    Build();
    for (std::size_t i = 0; i < StageWatch::kBacklogFrom + 10; ++i) StackedPiece();
    Frame();
    EXPECT_EQ(watch().stage(), Stage::Conveyor);
    EXPECT_TRUE(watch().conveyorPulse->activeSelf());
    EXPECT_FALSE(watch().minecartPulse->activeSelf());
    // It pulses: its opacity changes from frame to frame.
    ASSERT_FALSE(watch().pulseParts.empty());
    const float first = watch().pulseParts.front()->color.a;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NE(watch().pulseParts.front()->color.a, first);
}

TEST_F(StagePulse, LoosePiecesShowOnTheMinecartButton) {
    Build();
    for (std::size_t i = 0; i < StageWatch::kBacklogFrom + 10; ++i)
        LoosePiece(PoolTag::Resource,
                   {0.3f, mine_scene::kCellParentPosition.y + mine_scene::kLayerHeight, 0.3f});
    Frame();
    EXPECT_EQ(watch().stage(), Stage::Minecart);
    EXPECT_TRUE(watch().minecartPulse->activeSelf());
    EXPECT_FALSE(watch().conveyorPulse->activeSelf());
}

}  // namespace
