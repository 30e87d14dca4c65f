#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/EventManager.h"
#include "economy/SaveClock.h"
#include "economy/SaveManager.h"
#include "economy/SaveTimeFile.h"
#include "progress/Autosave.h"
#include "support/EconomyWorld.h"

namespace {
namespace fs = std::filesystem;

// A started game whose save and time file are removed before each step of the table, so that a file
// standing afterwards is one the autosave wrote.
struct AutosaveWorld : EconomyWorld {
    void SetUp() override {
        EconomyWorld::SetUp();
        SaveClock::Arm(SaveTimeFile::DefaultPath());
        BuildScene(/*startingMoney=*/40);
    }
    void TearDown() override {
        SaveClock::Disarm();
        EconomyWorld::TearDown();
    }
    static void RemoveFiles() {
        fs::remove(SaveManager::GetFullPath());
        fs::remove(SaveTimeFile::DefaultPath());
    }
    static bool Saved() {
        return fs::exists(SaveManager::GetFullPath()) && fs::exists(SaveTimeFile::DefaultPath());
    }
    // What a crash now would leave: the money of the save on disk (null: none that loads) and the time
    // beside it (null: none).
    static std::pair<std::optional<std::int32_t>, std::optional<double>> OnDisk() {
        std::optional<std::int32_t> money;
        if (const auto save = SaveManager::Load()) money = save->Money;
        std::string why;
        return {money, SaveTimeFile::Read(SaveTimeFile::DefaultPath(), why)};
    }
    // A save of `money` written whole, with an old time beside it.
    void SaveOld(std::int32_t money, double time) {
        wallet->currentMoney = money;
        ASSERT_TRUE(progress->Save());
        ASSERT_TRUE(SaveClock::Record(time));
    }
};

TEST_F(AutosaveWorld, SavesOnceAnIntervalOfWallClockAndAtTheFrameOfAPurchase) {
    constexpr double kStart = 1000;
    Autosave autosave(*progress, kStart, 10);
    struct Step {
        const char* what;
        double now;
        bool purchase;
        bool saves;
    };
    const Step steps[] = {
        {"within the first interval", kStart + 9.9, false, false},
        {"the interval has passed", kStart + 10, false, true},
        {"just after that save", kStart + 10.5, false, false},
        {"a purchase, early in the next interval", kStart + 11, true, true},
        {"the interval starts again at the purchase's save", kStart + 20.5, false, false},
        {"a whole interval after it", kStart + 21, false, true},
        {"a frame that took long (a stopped debugger)", kStart + 500, false, true},
    };
    for (const Step& step : steps) {
        RemoveFiles();
        if (step.purchase) progress->UpgradeLevel(UpgradeButtonType::MINECART);
        EXPECT_EQ(autosave.Tick(step.now), step.saves) << step.what;
        EXPECT_EQ(Saved(), step.saves) << step.what;
    }
    EXPECT_EQ(autosave.saves(), 4);
}

TEST_F(AutosaveWorld, TheSaveHoldsTheGameAsItIsNowAndItsTime) {
    Autosave autosave(*progress, 0, 10);
    wallet->currentMoney = 1234;
    progress->UpgradeLevel(UpgradeButtonType::CONVEYOR);
    const double before = SaveTimeFile::Now();
    ASSERT_TRUE(autosave.Tick(0.1));
    const auto saved = SaveManager::Load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Money, 1234);
    EXPECT_EQ(saved->levels[0].conveyorLevel, 2);
    std::string why;
    const auto recorded = SaveTimeFile::Read(SaveTimeFile::DefaultPath(), why);
    ASSERT_TRUE(recorded) << why;
    EXPECT_GE(*recorded, before - 1);
}

// A save a step a frame, looked at between every two steps as a crash there would find the disk: the save
// is always one that loads, the old one or the new; and the time beside a new save is the new one (a time
// older than the save would count the play since the older time as time away).
TEST_F(AutosaveWorld, ASaveCutShortBetweenItsStepsLeavesAWholeSaveAndNoOlderTimeBesideIt) {
    constexpr double kOldTime = 1000;
    SaveOld(100, kOldTime);
    Autosave autosave(*progress, 0, 10, Autosave::Steps::OverFrames);
    wallet->currentMoney = 200;
    const double before = SaveTimeFile::Now();
    std::set<std::pair<bool, bool>> seen;  // (the new save, the new time)
    bool ended = autosave.Tick(10);
    for (int frame = 0; !ended && frame < 100000; ++frame) {
        const auto [money, time] = OnDisk();
        ASSERT_TRUE(money) << "no save that loads, frame " << frame;
        ASSERT_TRUE(*money == 100 || *money == 200) << *money;
        ASSERT_TRUE(time) << "no time beside the save, frame " << frame;
        const bool newSave = *money == 200, newTime = *time > kOldTime;
        EXPECT_TRUE(newTime || !newSave) << "the new save beside the old time, frame " << frame;
        seen.insert({newSave, newTime});
        ASSERT_TRUE(progress->SaveUnderWay());
        ended = autosave.Tick(10 + 0.016 * (frame + 1));
        if (!ended) usleep(200);  // a frame's time for the disk
    }
    ASSERT_TRUE(ended);
    EXPECT_TRUE(progress->LastSaveSucceeded());
    EXPECT_EQ(progress->LastSavedMoney(), 200);
    EXPECT_EQ(OnDisk().first, 200);
    EXPECT_GE(OnDisk().second.value_or(0), before - 0.001);  // the file keeps milliseconds
    // It took steps: the old save with the new time stood between them (the time goes first).
    EXPECT_TRUE(seen.count({false, false}) == 1) << "nothing of the save stood before its first step";
    EXPECT_TRUE(seen.count({false, true}) == 1) << "the time was not written before the save";
    EXPECT_EQ(autosave.saves(), 1);
    // No temporary file is left.
    for (const auto& entry : fs::directory_iterator(fs::path(SaveManager::GetFullPath()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A save at a pause or a quit is whole when it returns, an autosave under way or not: the one under way
// ends first, then the game as it is now is saved.
TEST_F(AutosaveWorld, AnExplicitSaveFinishesTheAutosaveUnderWayAndSavesTheGameAsItIsNow) {
    SaveOld(100, 1000);
    Autosave autosave(*progress, 0, 10, Autosave::Steps::OverFrames);
    wallet->currentMoney = 200;
    progress->UpgradeLevel(UpgradeButtonType::INCOME);  // due at once
    autosave.Tick(0.5);
    wallet->currentMoney = 300;
    const double before = SaveTimeFile::Now();
    ASSERT_TRUE(progress->Save());
    EXPECT_FALSE(progress->SaveUnderWay());
    EXPECT_EQ(OnDisk().first, 300);
    EXPECT_GE(OnDisk().second.value_or(0), before - 0.001);
    EXPECT_EQ(progress->LastSavedMoney(), 300);
    EXPECT_FALSE(autosave.Tick(1)) << "nothing left under way, and no interval has passed";
}

// A time that cannot be written beside a save that can: the old time must not stay beside the new save
// (the play since the old time would be granted as time away). No time is no time away.
TEST_F(AutosaveWorld, ASaveWhoseTimeCannotBeWrittenLeavesNoOlderTimeBesideIt) {
    SaveOld(100, 1000);
    // A folder where the time file's temporary file goes: it cannot be made.
    const fs::path blocker = SaveTimeFile::DefaultPath() + ".tmp-" + std::to_string(::getpid());
    fs::create_directories(blocker / "inside");
    engine::LogCapture log;
    wallet->currentMoney = 200;
    EXPECT_TRUE(progress->Save());
    const auto [money, time] = OnDisk();
    EXPECT_EQ(money, 200);
    EXPECT_FALSE(time) << "the save's old time " << time.value_or(0) << " stands beside the new save";
    const auto warnings = log.Messages(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("The time of the save could not be written to ", 0), 0u) << warnings[0];
    fs::remove_all(blocker);
}

TEST_F(AutosaveWorld, AnAutosaveThatIsGoneHearsNoMorePurchases) {
    { Autosave gone(*progress, 0, 10); }
    Autosave autosave(*progress, 0, 10);
    RemoveFiles();
    EventManager::OnLevelUpgrade.Raise(UpgradeButtonType::INCOME);
    EXPECT_TRUE(autosave.Tick(1));
    EXPECT_EQ(autosave.saves(), 1);
}
}  // namespace
