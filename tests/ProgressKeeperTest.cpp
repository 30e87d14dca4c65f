/*
 * Checks how the economy's progress is created, loaded, changed and saved, using a built scene and
 * a real save file. BuildScene loads the file or starts fresh, so a test that needs a save must
 * write it first; the first Frame then runs the start step, which announces prices and prints the
 * tables. After that, tests raise events, move money or upgrade levels, and send pause or quit to
 * cause a save. They read the result back through SaveManager, so both the live records and the
 * file are covered.
 */
#include <gtest/gtest.h>

#include <limits>

#include "economy/SaveManager.h"
#include "economy/UnavailablePrice.h"
#include "support/EconomyWorld.h"
#include "support/PrintedName.h"

namespace {
using engine::LogLevel;

using ProgressKeeper = EconomyWorld;

TEST_F(ProgressKeeper, FirstStartCreatesSixFreshRecordsAndSavesAtOnce) {
    engine::LogCapture log;
    // No frame runs in this test, so the records and the file must already exist when building the
    // scene ends.
    BuildScene(/*startingMoney=*/25);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Save not found, create new empty save!"));
    ASSERT_EQ(progress->levels.size(), 6u);
    EXPECT_EQ(progress->currentLevelData, &progress->levels[0]);

    auto saved = SaveManager::Load();
    ASSERT_TRUE(saved.has_value()) << "the file exists from the first start on";
    EXPECT_EQ(saved->Level, 1);
    EXPECT_EQ(saved->Money, 25) << "the wallet's starting balance";
    ASSERT_EQ(saved->levels.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const LevelData& r = saved->levels[static_cast<std::size_t>(i)];
        // Mine numbers count from 1 while the list counts from 0, so the record at place 0 is mine
        // 1.
        EXPECT_EQ(r.mineIndex, i + 1);
        EXPECT_EQ(r.mergeLevel, 1);
        EXPECT_EQ(r.incomeLevel, 1);
        EXPECT_EQ(r.addMinerLevel, 1);
        EXPECT_EQ(r.trolleyLevel, 1);
        EXPECT_EQ(r.conveyorLevel, 1);
        EXPECT_EQ(r.minersCount, 1);
        EXPECT_TRUE(r.miners.empty());
        EXPECT_EQ(r.currentY, 3.99f);
        EXPECT_EQ(r.currentBackgroundY, -1.25f);
        EXPECT_EQ(r.backgroundY, -1.25f);
        EXPECT_EQ(r.foregroundY, -0.85f);
        EXPECT_EQ(r.conveyorRailsPosition, -1.0f);
        EXPECT_EQ(r.conveyorBucketsPosition, -0.109f);
        EXPECT_EQ(r.conveyorCheckPositionsY, -0.109f);
        EXPECT_EQ(r.cameraPositionY, 3.99f);
        EXPECT_EQ(r.remainingCellsOnFloor, 0);
    }
}

TEST_F(ProgressKeeper, StartStepAnnouncesPricesSetsFrameRateAndPrintsTables) {
    // Recording starts before the scene is built, so the single set of announcements expected
    // below also shows that building announces nothing and that the start step announces once.
    RecordAnnouncements();
    BuildScene();
    // The capture starts after building, or the message about the new empty save would be counted
    // among the five tables.
    engine::LogCapture log;
    Frame();
    // An unavailable price is announced as the lowest 32-bit int, while the printed tables use a
    // word for it. Order matters in this comparison.
    EXPECT_EQ(announcements, (std::vector<std::string>{"merge:0", "ADDMINER:50", "MERGE:-2147483648",
                                                       "CONVEYOR:80", "MINECART:60", "INCOME:100"}));
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
    auto messages = log.Messages(LogLevel::Info);
    ASSERT_EQ(messages.size(), 5u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(messages[0].rfind("Minecart prices", 0), 0u);
    EXPECT_EQ(messages[4].rfind("Income prices", 0), 0u);
}

TEST_F(ProgressKeeper, PrintoutListsFourteenLevelsPerTable) {
    BuildScene();
    balance->maxMinersCount = 1;  // the fresh record has one miner: hiring shows the marker
    auto printout = progress->BalanceTablePrintout();
    ASSERT_EQ(printout.size(), 5u);
    std::string minecart = "Minecart prices";
    minecart += "Value: 60 level: 1\nValue: 130 level: 2\n";
    // The price stays at 130 from level 2 on: a level past the last different price repeats it, so
    // the table still has fourteen lines.
    for (int k = 3; k <= 14; ++k) minecart += "Value: 130 level: " + std::to_string(k) + "\n";
    EXPECT_EQ(printout[0], minecart);
    EXPECT_TRUE(printout[1].starts_with("Conveyor pricesValue: 80 level: 1\nValue: 170 level: 2\n"))
        << printout[1];
    EXPECT_TRUE(printout[2].starts_with("Add miner pricesValue: unavailable level: 1\nValue: "))
        << printout[2];
    EXPECT_TRUE(printout[3].starts_with("Merge pricesValue: unavailable level: 1\nValue: ")) << printout[3];
    // The number that stands for an unavailable price must not leak into the printout.
    EXPECT_EQ(printout[3].find("-2147483648"), std::string::npos) << printout[3];
    EXPECT_TRUE(printout[4].starts_with("Income pricesValue: 100 level: 1\n")) << printout[4];
    EXPECT_TRUE(printout[4].ends_with("Value: 1100 level: 13\nValue: 1100 level: 14\n")) << printout[4];
}

// An upgrade to apply to a fresh record, and the values the record must hold afterwards. Every
// level and the miner count start at 1, so any other number is the effect of the upgrade.
struct UpgradeCase {
    UpgradeButtonType type;
    int merge, income, addMiner, trolley, conveyor, miners;
};

// How the test log names the case.
void PrintTo(const UpgradeCase& c, std::ostream* os) {
    // Indexed by the number of the enum value, so the order here must follow the enum. Anything
    // outside the five names, such as type 9, is printed with its number and never reads past the
    // array.
    static const char* const kNames[] = {"ADDMINER", "MINECART", "CONVEYOR", "MERGE", "INCOME"};
    const int type = static_cast<int>(c.type);
    if (type >= 0 && type < 5) {
        *os << kNames[type];
    } else {
        *os << "UnknownType" << type;
    }
}

class UpgradeLevels : public EconomyWorld, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeLevels, RaiseOnlyTheirOwnLevelThenAnnounceThenTellListeners) {
    BuildScene();
    // The start step announces prices too; running it before the listeners subscribe keeps those
    // out of the recorded order.
    Frame();
    const UpgradeCase& c = GetParam();
    std::vector<std::string> order;
    const engine::Subscription priceLog =
        EventManager::UpdatePrice.Subscribe([&order](UpgradeButtonType, float) { order.push_back("price"); });
    // Used twice, inside the upgrade listener and after the call, so a record that changed only
    // after the event was raised would fail.
    auto expectNewLevels = [this, &c] {
        const LevelData& r = *progress->currentLevelData;
        EXPECT_EQ(r.mergeLevel, c.merge);
        EXPECT_EQ(r.incomeLevel, c.income);
        EXPECT_EQ(r.addMinerLevel, c.addMiner);
        EXPECT_EQ(r.trolleyLevel, c.trolley);
        EXPECT_EQ(r.conveyorLevel, c.conveyor);
        EXPECT_EQ(r.minersCount, c.miners);
    };
    const engine::Subscription upgradeLog =
        EventManager::OnLevelUpgrade.Subscribe([&order, &expectNewLevels](UpgradeButtonType type) {
            order.push_back("upgrade " + std::to_string(static_cast<int>(type)));
            expectNewLevels();  // listeners already read the new levels
        });
    progress->UpgradeLevel(c.type);
    expectNewLevels();
    // All five prices go out before the upgrade event, so a listener to that event runs when the
    // new prices are already known.
    EXPECT_EQ(order, (std::vector<std::string>{"price", "price", "price", "price", "price",
                                               "upgrade " + std::to_string(static_cast<int>(c.type))}));
}

// Two kinds also move the miner count: ADDMINER takes it from 1 to 2 and MERGE from 1 to 0. Type 9
// matches no kind and leaves the record alone, yet the prices and the event still go out.
INSTANTIATE_TEST_SUITE_P(EveryKind, UpgradeLevels,
                         ::testing::Values(UpgradeCase{UpgradeButtonType::ADDMINER, 1, 1, 2, 1, 1, 2},
                                           UpgradeCase{UpgradeButtonType::MINECART, 1, 1, 1, 2, 1, 1},
                                           UpgradeCase{UpgradeButtonType::CONVEYOR, 1, 1, 1, 1, 2, 1},
                                           UpgradeCase{UpgradeButtonType::MERGE, 2, 1, 1, 1, 1, 0},
                                           UpgradeCase{UpgradeButtonType::INCOME, 1, 2, 1, 1, 1, 1},
                                           UpgradeCase{static_cast<UpgradeButtonType>(9), 1, 1, 1, 1, 1, 1}),
                         PrintedName());

TEST_F(ProgressKeeper, DepthChangesReachTheCurrentRecordAtOnce) {
    BuildScene();
    Frame();
    // The record is read straight after the event, with no frame or save between, so the handler
    // must write it during the call.
    LevelManager::OnChangePosition.Raise(1.57f);
    EXPECT_EQ(progress->currentLevelData->currentY, 1.57f);
}

TEST_F(ProgressKeeper, IncomeReannouncesEveryPrice) {
    BuildScene();
    Frame();
    // Recording begins after the start step, so only announcements caused by the wallet are
    // counted.
    RecordAnnouncements();
    wallet->AddMoney(70);
    EXPECT_EQ(announcements.size(), 6u);
    wallet->TrySpendMoney(10);
    // The list is not cleared after the income, so a count still at 6 means spending added
    // nothing.
    EXPECT_EQ(announcements.size(), 6u) << "spending announces nothing by itself";
}

TEST_F(ProgressKeeper, PauseSavesOnlyWhenGoingToTheBackground) {
    BuildScene();
    Frame();
    // The first start already wrote a file; it is removed so that its presence later can only come
    // from a pause.
    std::filesystem::remove(SavePath());
    scene().SendApplicationPause(false);
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    wallet->AddMoney(42);
    scene().SendApplicationPause(true);
    ASSERT_TRUE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(SaveManager::Load()->Money, 42);
}

TEST_F(ProgressKeeper, QuitSavesDepthAndBalance) {
    BuildScene();
    Frame();
    wallet->AddMoney(7);
    LevelManager::OnChangePosition.Raise(-0.43f);
    // The event updates the record and this line sets the depth object itself, so the two agree on
    // the value that quitting saves.
    depth->currentY = -0.43f;
    scene().SendApplicationQuit();
    auto saved = SaveManager::Load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Money, 7);
    EXPECT_EQ(saved->levels[0].currentY, -0.43f);
}

// A save with seven records, mine 3 current and distinct values in every record.
SaveObject SampleSave() {
    SaveObject save;
    save.Money = 123456;
    save.Level = 3;
    // Seven records are one more than the game uses, which lets a test see the extra one dropped.
    // Most numbers are derived from i, so a record that lands in the wrong place shows: for mine 3
    // the depth is 3.99 - 3 = 0.99, and it gets three cells.
    for (int i = 1; i <= 7; ++i) {
        LevelData r(i, i, i + 1, i + 2, i, i + 3, i + 4, 3.99f - static_cast<float>(i), -1.25f, -0.85f,
                    -1.25f, -0.109f, -1.0f, -0.109f, 3.99f, i, {MinerData(i - 1), MinerData(0)}, {}, {}, {});
        // As many cells as the record says are left on its floor.
        for (int k = 0; k < i; ++k)
            r.cells.push_back(
                {1.1f * static_cast<float>(k), 0, -2.2f * static_cast<float>(i), PoolTag::Dirt});
        save.levels.push_back(r);
    }
    return save;
}

TEST_F(ProgressKeeper, LoadedSaveMakesItsMineCurrentAndKeepsTheOthersAsLoaded) {
    SaveObject sample = SampleSave();
    ASSERT_TRUE(SaveManager::Save(sample));
    engine::LogCapture log;
    BuildScene();
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Save not found, create new empty save!"));
    ASSERT_EQ(progress->levels.size(), 6u) << "only the first six records are used";
    EXPECT_EQ(progress->CurrentMineIndex(), 3);
    // The saved Level is 3, a mine number, so the current record is the one at place 2.
    EXPECT_EQ(progress->currentLevelData, &progress->levels[2]);
    EXPECT_EQ(wallet->currentMoney, 123456);
    // The label follows the loaded balance, shortened to thousands: 123456 reads as 123K.
    EXPECT_EQ(label->text(), "123K");
    EXPECT_EQ(depth->currentY, sample.levels[2].currentY);

    Frame();
    scene().SendApplicationQuit();
    auto saved = SaveManager::Load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Level, 3);
    ASSERT_EQ(saved->levels.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // The current mine is left out because saving may refresh its record from the live scene;
        // the others have no live objects and must come back equal in every field.
        if (i == 2) continue;
        EXPECT_EQ(saved->levels[i], sample.levels[i]) << "record " << i + 1 << " is carried unchanged";
    }
    EXPECT_EQ(saved->levels[2].miners, sample.levels[2].miners) << "without a roster the saved crew is kept";
}

TEST_F(ProgressKeeper, WithoutAWalletTheLoadedBalanceIsSavedAgainUnchanged) {
    ASSERT_TRUE(SaveManager::Save(SampleSave()));
    // The wallet exists with 7 but is not connected, so the saved balance can only come from what
    // was loaded. Writing 7 or 0 here would lose the player's money.
    BuildScene(/*startingMoney=*/7, /*wireWallet=*/false);
    Frame();
    scene().SendApplicationQuit();
    EXPECT_TRUE(progress->LastSaveSucceeded());
    EXPECT_EQ(wallet->currentMoney, 7) << "nothing was loaded into the unwired wallet";
    EXPECT_EQ(SaveManager::Load()->Money, 123456);
}

class UnusableSave : public EconomyWorld, public ::testing::WithParamInterface<int> {};

TEST_P(UnusableSave, StartsFreshAndKeepsTheFileAside) {
    SaveObject save = SampleSave();
    // Each case breaks one thing in a good save. Five records are too few for six mines. Level 7
    // is refused although the sample has a seventh record, since only six are used, and Level 0
    // lies below the first mine.
    if (GetParam() == 0) save.levels.resize(5);
    if (GetParam() == 1) save.Level = 7;
    if (GetParam() == 2) save.Level = 0;
    ASSERT_TRUE(SaveManager::Save(save));
    // Read before building, because the fresh start writes a new file at this same path.
    const auto bytes = ReadBytes(SavePath());
    engine::LogCapture log;
    BuildScene();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Filed to load save file!"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Save not found, create new empty save!"));
    EXPECT_EQ(progress->CurrentMineIndex(), 1);
    std::vector<std::filesystem::path> kept;
    // The end of the kept file's name is not fixed, so the folder is searched by the start of the
    // name.
    for (const auto& entry : std::filesystem::directory_iterator(SavePath().parent_path())) {
        if (entry.path().filename().string().rfind("GameSave.comp3.unreadable-", 0) == 0)
            kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBytes(kept[0]), bytes) << "the unreadable file is kept aside, bytes intact";
    EXPECT_EQ(SaveManager::Load()->Level, 1) << "and the fresh start saved beside it";
}

// Cases 0, 1 and 2 above.
std::string UnusableSaveName(const ::testing::TestParamInfo<int>& info) {
    // The parameter is the index here, so a new case needs a name at its own place, or the lookup
    // runs past the array.
    static const char* const kNames[] = {"FiveRecords", "CurrentMineSeven", "CurrentMineZero"};
    return kNames[info.param];
}
INSTANTIATE_TEST_SUITE_P(FewRecordsOrBadMine, UnusableSave, ::testing::Values(0, 1, 2), UnusableSaveName);

// A record's index is its place: one naming no mine (it would be the next file's Level) or another mine
// is mended, said in the log, and the mine plays and saves as the one it is.
TEST_F(ProgressKeeper, ARecordWhoseIndexIsNotItsPlaceIsMendedAndPlayedAsTheMineItIs) {
    SaveObject save = SampleSave();
    // The record at place 2 belongs to mine 3, so the warning must name both numbers: record 3,
    // which called itself mine 9.
    save.levels[2].mineIndex = 9;
    ASSERT_TRUE(SaveManager::Save(save));
    engine::LogCapture log;
    BuildScene();
    bool told = false;
    for (const std::string& line : log.Messages(LogLevel::Warning))
        told = told || line.find("mine record 3 called itself mine 9") != std::string::npos;
    EXPECT_TRUE(told) << "the log tells of the mend";
    // A wrong index alone must not count as an unusable save, which would throw away the player's
    // progress for a fresh start.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Filed to load save file!"));
    EXPECT_EQ(progress->CurrentMineIndex(), 3);
    scene().SendApplicationQuit();
    const std::optional<SaveObject> saved = SaveManager::Load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Level, 3) << "saved as the mine it played";
    EXPECT_EQ(saved->levels[2].mineIndex, 3);
}

}  // namespace
