#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

TEST_F(AutosaveWorld, AnAutosaveThatIsGoneHearsNoMorePurchases) {
    { Autosave gone(*progress, 0, 10); }
    Autosave autosave(*progress, 0, 10);
    RemoveFiles();
    EventManager::OnLevelUpgrade.Raise(UpgradeButtonType::INCOME);
    EXPECT_TRUE(autosave.Tick(1));
    EXPECT_EQ(autosave.saves(), 1);
}
}  // namespace
