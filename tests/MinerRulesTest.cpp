#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "economy/PieceLimits.h"
#include "rules/MinerRules.h"
#include "rules/MinerWorld.h"

namespace {

// The pieces of a hit by merge level: two small ones, then a small and a middle one, then a middle and a
// large one.
const std::vector<ResourceInMergeLevels> kPieces = {{2, 0, 0}, {1, 1, 0}, {0, 1, 1}};

// A world that writes down what the work asks of it, frame by frame: "claim 1, hit 8 [0 0], next 9, ...".
class LoggingWorld final : public MinerWorld {
  public:
    int frame = 0;
    int hp = 0;
    std::size_t loose = 0;
    std::string log;

    void ClaimCell() override { Note("claim"); }
    const std::vector<ResourceInMergeLevels>& PiecesPerHit() const override { return kPieces; }
    std::size_t LoosePieces() const override { return loose; }
    void HitCell(int damage) override {
        hp -= damage;
        Note("hit");
        log += " [";
    }
    void ThrowPiece(int kind) override { log += (log.back() == '[' ? "" : " ") + std::to_string(kind); }
    void HitThrown() override { log += "]"; }
    int CellHP() const override { return hp; }
    void NextSwing() override { Note("next"); }
    void BreakCell() override { Note("break"); }

  private:
    void Note(const char* what) {
        if (!log.empty()) log += ", ";
        log += std::string(what) + " " + std::to_string(frame);
    }
};

// Steps a miner of `level` for `frames` frames of `dt`, its cell holding `hp` from the claim on.
std::string Timeline(float dt, int frames, MinerTuning tuning, int hp, int power, int level = 0,
                     int fullFrom = -1, int fullUntil = -1) {
    MinerWork work;
    work.power = power;
    work.level = level;
    LoggingWorld world;
    world.hp = hp;
    for (world.frame = 1; world.frame <= frames; ++world.frame) {
        world.loose = world.frame >= fullFrom && world.frame < fullUntil ? PieceLimits::kLoosePlayCap : 0;
        MinerRules::Step(work, tuning, dt, world);
    }
    return world.log;
}

struct TimelineCase {
    const char* name;
    float dt;
    int frames;
    MinerTuning tuning;
    int hp;
    int power;
    const char* expected;
};

// Quarter-second frames keep the sums exact: a walk of 1 s takes frames 2-5 (the claim is frame 1), a swing
// of 1 s lands its hit in its third frame (0.75 s, the first at or past 0.69862 s) and ends in its fourth.
const TimelineCase kTimelines[] = {
    {"four hits break a cell of 4",
     0.25f,
     22,
     {1.0f, 1.0f},
     4,
     1,
     "claim 1, hit 8 [0 0], next 9, hit 12 [0 0], next 13, hit 16 [0 0], next 17, hit 20 [0 0], break 21, "
     "claim 22"},
    {"a strong hit breaks it sooner",
     0.25f,
     14,
     {1.0f, 1.0f},
     3,
     2,
     "claim 1, hit 8 [0 0], next 9, hit 12 [0 0], break 13, claim 14"},
    {"a cell without hit points breaks at the end of the first swing",
     0.25f,
     10,
     {1.0f, 1.0f},
     0,
     1,
     "claim 1, hit 8 [0 0], break 9, claim 10"},
    {"one long frame lands the hit and ends the swing",
     1.0f,
     5,
     {1.0f, 1.0f},
     2,
     1,
     "claim 1, hit 3 [0 0], next 3, hit 4 [0 0], break 4, claim 5"},
    {"a half-second swing",
     0.25f,
     9,
     {1.0f, 0.5f},
     2,
     1,
     "claim 1, hit 7 [0 0], next 7, hit 9 [0 0], break 9"},
    {"a two-second walk", 0.25f, 12, {2.0f, 1.0f}, 1, 1, "claim 1, hit 12 [0 0]"},
};

void PrintTo(const TimelineCase& c, std::ostream* out) {
    *out << c.name;
}

class MinerRulesTimeline : public testing::TestWithParam<TimelineCase> {};

TEST_P(MinerRulesTimeline, ClaimsWalksSwingsAndBreaksOnTime) {
    const TimelineCase& c = GetParam();
    EXPECT_EQ(Timeline(c.dt, c.frames, c.tuning, c.hp, c.power), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinerRulesTimeline, testing::ValuesIn(kTimelines),
                         [](const testing::TestParamInfo<TimelineCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// While the mine holds its play cap of loose pieces the swing waits at its hit; once there is room the hit
// lands in the next frame, and the swing ends when its time has passed from the hit on.
TEST(MinerRules, AFullMineHoldsTheSwingAtItsHit) {
    // The hit is due in frame 8; the mine is full from frame 8 to frame 11.
    EXPECT_EQ(Timeline(0.25f, 13, {1.0f, 1.0f}, 1, 1, 0, 8, 12), "claim 1, hit 12 [0 0], break 13");
    // Full only before the hit was due: nothing waits.
    EXPECT_EQ(Timeline(0.25f, 9, {1.0f, 1.0f}, 1, 1, 0, 2, 8), "claim 1, hit 8 [0 0], break 9");
}

// A hit throws the pieces of the miner's level, entry level + 1 of the table, smallest kind first; a level
// past the table throws its last entry's.
TEST(MinerRules, AHitThrowsThePiecesOfTheMinersLevel) {
    const struct {
        int level;
        const char* expected;
    } cases[] = {{0, "claim 1, hit 8 [0 0], break 9"},
                 {1, "claim 1, hit 8 [0 1], break 9"},
                 {2, "claim 1, hit 8 [1 2], break 9"},
                 {5, "claim 1, hit 8 [1 2], break 9"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Timeline(0.25f, 9, {1.0f, 1.0f}, 1, 1, c.level), c.expected) << "level " << c.level;
    }
    EXPECT_EQ(MinerRules::PiecesOfHit({}, 0), ResourceInMergeLevels{});
}

// A tap boost read in the middle of a walk shortens what is left of it at once.
TEST(MinerRules, ABoostShortensTheWalkUnderWay) {
    MinerWork work;
    LoggingWorld world;
    world.hp = 1;
    for (world.frame = 1; world.frame <= 3; ++world.frame)
        MinerRules::Step(work, {2.0f, 1.0f}, 0.25f, world);  // half a second of a two-second walk
    ++world.frame;
    MinerRules::Step(work, {0.5f, 1.0f}, 0.25f, world);  // boosted: 0.75 s is past the half second
    EXPECT_EQ(work.currentState, MinerState::DIG);
    EXPECT_EQ(work.elapsedTime, 0.0f);
    EXPECT_TRUE(work.isAttackCell);
}

// The stand point is a unit short of the cell on each axis, on the side the miner comes from; on the cell
// itself the miner steps beside it, into the grid (whose outer cells lie at -1.9 and 2.5).
TEST(MinerRules, TheStandPointIsBesideTheCellOnTheNearSide) {
    const struct {
        engine::Vector3 own, cell, expected;
    } cases[] = {
        {{0.3f, 0, 0.3f}, {0.3f, 0, 0.3f}, {1.3f, 0, 0.3f}},        // on an inner cell: one unit along x
        {{-1.9f, 0, 0.3f}, {-1.9f, 0, 0.3f}, {-0.9f, 0, 0.3f}},     // on the low x edge
        {{2.5f, 0, 2.5f}, {2.5f, 0, 2.5f}, {1.5f, 0, 1.5f}},        // on the corner of both high edges
        {{-1.9f, 0, -1.9f}, {-1.9f, 0, -1.9f}, {-0.9f, 0, -0.9f}},  // on the corner of both low edges
        {{0, 0, 0}, {1.1f, 5, -1.1f}, {0.1f, 5, -0.1f}},            // coming from inside the grid
        {{1.1f, 0, 3}, {1.1f, 0, 0.4f}, {1.1f, 0, 1.4f}},           // straight along z: x stays
    };
    for (const auto& c : cases) {
        const engine::Vector3 stand = MinerRules::StandPoint(c.own, c.cell);
        EXPECT_NEAR(stand.x, c.expected.x, 1e-5f) << c.cell.x << ", " << c.cell.z;
        EXPECT_EQ(stand.y, c.expected.y);
        EXPECT_NEAR(stand.z, c.expected.z, 1e-5f) << c.cell.x << ", " << c.cell.z;
    }
}

// A miner claims the nearest free cell, the first of equally near ones, and none when all are taken.
TEST(MinerRules, TheNearestFreeCellIsClaimedTheFirstOnATie) {
    const float distances[] = {3.0f, 1.0f, 2.0f, 1.0f, 0.5f};
    const struct {
        std::vector<bool> free;
        int expected;
    } cases[] = {{{true, true, true, true, true}, 4},
                 {{true, true, true, true, false}, 1},  // two at 1: the first
                 {{true, false, true, true, false}, 3},
                 {{true, false, false, false, false}, 0},
                 {{false, false, false, false, false}, -1}};
    for (const auto& c : cases) {
        const int nearest = MinerRules::NearestFreeCell(
            std::size(distances), [&](std::size_t i) { return c.free[i]; },
            [&](std::size_t i) { return distances[i]; });
        EXPECT_EQ(nearest, c.expected);
    }
}

}  // namespace
