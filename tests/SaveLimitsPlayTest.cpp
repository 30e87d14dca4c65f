// The limits a save must respect (crew, miner count, upgrade levels, money), end to end: each case is a
// fresh game's save with one thing changed, started by the headless runner. A save no game can reach is
// refused and kept aside (a fresh game starts); any other plays a minute of the bot with the pieces' audit
// passing after every frame, and its save at quit agrees with the crew that played.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "economy/CellLimits.h"
#include "economy/SaveManager.h"
#include "economy/UpgradeLimits.h"
#include "engine/base/ClassState.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

namespace {

using engine::LogLevel;

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kTop = UpgradeLimits::kTopTableLevel;
// The hire and merge top with the default hire limit of six: 1 + 7 miners * 2^5.
constexpr std::int32_t kCrewTop = 225;

LevelData& Current(SaveObject& save) {
    return save.levels[static_cast<std::size_t>(save.Level - 1)];
}

void Crew(SaveObject& save, std::vector<int> levels, std::int32_t count) {
    LevelData& r = Current(save);
    r.miners.clear();
    for (int level : levels) r.miners.emplace_back(level);
    r.minersCount = count;
}

// A whole floor and layers of cells below it, `count` cells in all.
void Cells(LevelData& r, std::size_t count) {
    r.cells.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const auto column = static_cast<float>(i % 5);
        const auto row = static_cast<float>((i / 5) % 5);
        const auto layer = static_cast<float>(i / 25);
        r.cells.push_back({1.1f * column, -2.42f * layer, -1.1f * row, PoolTag::Dirt});
    }
    r.remainingCellsOnFloor = 25;
}

// The current mine moved down by `depth`: its heights, cells and pieces, as a deeper game has them.
void Deeper(SaveObject& save, float depth) {
    LevelData& r = Current(save);
    for (float* h :
         {&r.currentY, &r.currentBackgroundY, &r.foregroundY, &r.backgroundY, &r.conveyorRailsPosition,
          &r.conveyorBucketsPosition, &r.conveyorCheckPositionsY, &r.cameraPositionY})
        *h -= depth;
    for (MineCellData& c : r.cells) c.y -= depth;
    for (MineResourceData& p : r.dropedResources) p.y -= depth;
    for (MineResourceData& p : r.stackResources) p.y -= depth;
}

struct LimitCase {
    const char* name;
    void (*change)(SaveObject&);
    const char* refusal;  // part of the logged reason; null when the save plays
};

// How the test log names the case.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

const LimitCase kCases[] = {
    // Crew and miner count.
    {"CrewOfForty", [](SaveObject& s) { Crew(s, std::vector<int>(40, 0), 6); },
     "40 miners, more than the 7 a crew can be"},
    {"CrewOneOverTheLargest", [](SaveObject& s) { Crew(s, std::vector<int>(8, 1), 6); },
     "8 miners, more than the 7"},
    {"CrewOfFortyInAnotherMine",
     [](SaveObject& s) {
         s.levels[4].miners.assign(40, MinerData(0));
         s.levels[4].minersCount = 40;
     },
     "mine record 5: 40 miners"},
    {"FreshSave", [](SaveObject&) {}, nullptr},
    {"NoMinersCountedSix", [](SaveObject& s) { Crew(s, {}, 6); }, nullptr},
    {"SixMinersCountedOne",
     [](SaveObject& s) {
         Crew(s, {0, 0, 0, 0, 0, 1}, 1);
     },
     nullptr},
    {"ThreeMinersCountedAtInt32Max",
     [](SaveObject& s) {
         Crew(s, {0, 1, 2}, kInt32Max);
     },
     nullptr},
    {"TwoMinersCountedBelowZero",
     [](SaveObject& s) {
         Crew(s, {0, 0}, -3);
     },
     nullptr},
    {"SixMinersAtTheLimit",
     [](SaveObject& s) {
         Crew(s, {0, 0, 0, 0, 0, 0}, 6);
     },
     nullptr},
    {"SevenMinersFromTheAKey",
     [](SaveObject& s) {
         Crew(s, {1, 0, 0, 0, 0, 0, 0}, 6);
     },
     nullptr},
    // Upgrade levels.
    {"ConveyorAtInt32Max", [](SaveObject& s) { Current(s).conveyorLevel = kInt32Max; },
     "conveyorLevel 2147483647 is not 1 to 1000000"},
    {"MinecartOnePastTheTop", [](SaveObject& s) { Current(s).trolleyLevel = kTop + 1; },
     "trolleyLevel 1000001 is not 1 to 1000000"},
    {"IncomeAtZero", [](SaveObject& s) { Current(s).incomeLevel = 0; }, "incomeLevel 0 is not 1 to"},
    {"MergeBelowZero", [](SaveObject& s) { Current(s).mergeLevel = -7; }, "mergeLevel -7 is not 1 to"},
    {"HireOnePastTheCrewsReach", [](SaveObject& s) { Current(s).addMinerLevel = kCrewTop + 1; },
     "addMinerLevel 226 is not 1 to 225"},
    {"LevelAtInt32MaxInAnotherMine", [](SaveObject& s) { s.levels[1].incomeLevel = kInt32Max; },
     "mine record 2: incomeLevel 2147483647"},
    {"EveryLevelAtTheTop",
     [](SaveObject& s) {
         LevelData& r = Current(s);
         r.trolleyLevel = r.conveyorLevel = r.incomeLevel = kTop;
         r.addMinerLevel = r.mergeLevel = kCrewTop;
         s.Money = 1'000'000'000;  // every price there is unavailable: nothing is bought
     },
     nullptr},
    {"LevelsOneBelowTheTopWithMoneyForThem",
     [](SaveObject& s) {
         LevelData& r = Current(s);
         r.trolleyLevel = r.conveyorLevel = r.incomeLevel = kTop - 1;
         r.addMinerLevel = kCrewTop - 1;
         s.Money = 1'000'000'000;  // each is bought once, to the top, and then no more
     },
     nullptr},
    // A record's place says which mine it is: an index naming another mine is mended, and the mine played
    // is the one saved.
    {"CurrentRecordCallsItselfMineTwo", [](SaveObject& s) { Current(s).mineIndex = 2; }, nullptr},
    {"CurrentRecordCallsItselfMineNine", [](SaveObject& s) { Current(s).mineIndex = 9; }, nullptr},
    {"EveryRecordCallsItselfMineSix",
     [](SaveObject& s) {
         for (LevelData& r : s.levels) r.mineIndex = 6;
     },
     nullptr},
    // Cells: a save keeps the standing ones, at most CellLimits::kMaxCells a mine.
    {"CellsAtTheLimit", [](SaveObject& s) { Cells(Current(s), CellLimits::kMaxCells); }, nullptr},
    {"CellsOneOverTheLimit", [](SaveObject& s) { Cells(Current(s), CellLimits::kMaxCells + 1); },
     "110001 cells, more than the 110000 a mine keeps"},
    {"CellsOneOverTheLimitInAnotherMine",
     [](SaveObject& s) { Cells(s.levels[5], CellLimits::kMaxCells + 1); },
     "more than the 110000 a mine keeps"},
    // Depth: a save plays, saves and loads again at any depth it may hold.
    {"DepthJustAboveAMillion", [](SaveObject& s) { Deeper(s, 999'999.0f); }, nullptr},
    {"DepthOfTenMillion", [](SaveObject& s) { Deeper(s, 1e7f); }, nullptr},
    {"DepthWherePlayStalls", [](SaveObject& s) { Deeper(s, 67'108'000.0f); }, nullptr},
    {"DepthOfAHundredMillion", [](SaveObject& s) { Deeper(s, 1e8f); }, nullptr},
    {"DepthBeyondAHundredMillion", [](SaveObject& s) { Deeper(s, 1.0001e8f); },
     "a height is not a finite number within +-1e8 (the depth currentY)"},
    {"CellFarBelowTheDepth", [](SaveObject& s) { Current(s).cells.back().y = -1.002e8f; },
     "lies at no finite position within +-1e6 across and +-1.001e8 up and down"},
    // A full wallet withholds what does not fit and the audit accounts for it.
    {"MoneyAtTheCap", [](SaveObject& s) { s.Money = kInt32Max; }, nullptr},
    {"MoneyOneBelowTheCap", [](SaveObject& s) { s.Money = kInt32Max - 1; }, nullptr},
};

class SaveLimits : public ::testing::TestWithParam<LimitCase> {
  protected:
    void SetUp() override {
        engine::ResetClassState();
        engine::Application::SetPersistentDataPath(dataDir_.path().string());
    }
    void TearDown() override { engine::ResetClassState(); }

    static HeadlessReport Run(double seconds) {
        Options options;
        options.headless = true;
        options.seconds = seconds;
        options.check = true;
        options.bot = true;
        HeadlessReport report = RunHeadless(options);
        engine::ResetClassState();
        return report;
    }

    std::filesystem::path SaveFolder() const { return dataDir_.path() / "SaveData"; }

    std::vector<std::filesystem::path> KeptAside() const {
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(SaveFolder()))
            if (entry.path().filename().string().starts_with("GameSave.comp3.unreadable-"))
                aside.push_back(entry.path());
        return aside;
    }

  private:
    engine::LogCapture quiet_;
    TempDir dataDir_;
};

TEST_P(SaveLimits, IsRefusedAndKeptAsideOrPlaysAMinuteWithTheAuditPassing) {
    const LimitCase& c = GetParam();
    Run(0);  // a fresh game's save
    SaveObject save = *SaveManager::Load();
    c.change(save);
    ASSERT_TRUE(SaveManager::Save(save));
    const std::vector<std::uint8_t> written = ReadBytes(SaveFolder() / "GameSave.comp3");

    engine::LogCapture log;
    const HeadlessReport report = Run(c.refusal != nullptr ? 0 : 60);
    ASSERT_TRUE(report.ran);
    EXPECT_EQ(report.checkFailure, "");
    EXPECT_TRUE(report.saved);
    if (c.refusal != nullptr) {
        bool reasonLogged = false;
        for (const std::string& line : log.Messages(LogLevel::Error))
            reasonLogged = reasonLogged || line.find(c.refusal) != std::string::npos;
        EXPECT_TRUE(reasonLogged) << "the log says why: " << c.refusal;
        const std::vector<std::filesystem::path> aside = KeptAside();
        ASSERT_EQ(aside.size(), 1u) << "the refused save is kept aside";
        EXPECT_EQ(ReadBytes(aside[0]), written) << "with its bytes intact";
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Save not found, create new empty save!"));
        EXPECT_EQ(report.addMinerLevel + report.trolleyLevel + report.conveyorLevel + report.mergeLevel +
                      report.incomeLevel,
                  5)
            << "a fresh game";
        return;
    }

    EXPECT_TRUE(KeptAside().empty()) << "the save is played, not kept aside";
    EXPECT_EQ(report.frames, 3600);
    const SaveObject before = save;
    // What play saved loads again: the next start plays it.
    const std::optional<SaveObject> reloaded = SaveManager::Load();
    ASSERT_TRUE(reloaded) << "the save written at quit is refused at the next start";
    EXPECT_TRUE(KeptAside().empty()) << "the save written at quit is kept aside at the next start";
    const SaveObject& after = *reloaded;
    EXPECT_EQ(after.Level, before.Level) << "the mine played is the mine saved as current";
    for (std::size_t i = 0; i < after.levels.size(); ++i)
        EXPECT_EQ(after.levels[i].mineIndex, static_cast<std::int32_t>(i + 1)) << "record " << i + 1;
    const LevelData& played = after.levels[static_cast<std::size_t>(after.Level - 1)];
    // The report's crew is the crew that worked, and the saved count is what the hire price needs for it.
    EXPECT_EQ(static_cast<std::size_t>(report.minersCount), played.miners.size());
    EXPECT_GE(report.minersCount, 1);
    EXPECT_LE(report.minersCount, UpgradeLimits{}.LargestCrew());
    EXPECT_EQ(played.minersCount, UpgradeLimits{}.CountFor(played.miners));
    // No level falls back, and none passes its top.
    const LevelData& loaded = before.levels[static_cast<std::size_t>(before.Level - 1)];
    const std::pair<std::int32_t, std::int32_t> levels[] = {{loaded.addMinerLevel, played.addMinerLevel},
                                                            {loaded.trolleyLevel, played.trolleyLevel},
                                                            {loaded.conveyorLevel, played.conveyorLevel},
                                                            {loaded.mergeLevel, played.mergeLevel},
                                                            {loaded.incomeLevel, played.incomeLevel}};
    const std::int32_t tops[] = {kCrewTop, kTop, kTop, kCrewTop, kTop};
    for (std::size_t kind = 0; kind < 5; ++kind) {
        const auto [was, now] = levels[kind];
        EXPECT_GE(now, was) << "upgrade " << kind << " fell back";
        EXPECT_LE(now, tops[kind]) << "upgrade " << kind << " passed its top";
        if (was >= tops[kind] - 1) {
            EXPECT_EQ(static_cast<std::int64_t>(report.purchaseMinutes[kind].size()), now - was);
            EXPECT_EQ(now, tops[kind]) << "upgrade " << kind << " bought up to its top";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveLimits, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
