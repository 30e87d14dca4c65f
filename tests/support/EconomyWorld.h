/*
 * Test fixture that puts a wallet, depth, roster and progress keeper into one scene with fixed
 * prices, so tests can check amounts against known numbers. SetUp points the application's data
 * path at a temporary folder before BuildScene creates the managers. BuildScene fills the member
 * pointers, which are null until then, and AddMinerOfLevel relies on them. RecordAnnouncements
 * turns merge and price events into strings in one shared list, in the order they arrive.
 */
#pragma once

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "economy/BalanceInspector.h"
#include "economy/MoneyHandler.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/TextLabel.h"
#include "mine/LevelManager.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

// A world with the economy's managers, small balance tables and its own data folder.
class EconomyWorld : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Application::SetPersistentDataPath(dataDir_.path().string());
    }

    // Builds the managers like a scene load; the progress keeper's start-up runs at the end.
    void BuildScene(int startingMoney = 0, bool wireWallet = true) {
        // The scope lasts until the function returns, so the tables and references set below, down
        // to resourcesInMerge, are in place when start-up runs.
        engine::Scene::BuildScope scope(scene());
        balance = &scene().CreateGameObject("balance").AddComponent<BalanceInspector>();
        balance->addMinerPrice = {50, 120, 260};
        balance->mergePrice = {200, 450};
        balance->conveyorUpgradePrice = {80, 170, 350};
        balance->minecartUpgradePrice = {60, 130};
        balance->incomePrice = {100, 230, 500, 1100};
        balance->incomeValue = {1.0f, 1.5f};
        balance->mineCartSize = {4, 5};
        balance->conveyorBucketSize = {2, 3};
        label = &scene().CreateGameObject("label").AddComponent<engine::ui::TextLabel>();
        label->SetText("scene text");
        wallet = &scene().CreateGameObject("wallet").AddComponent<MoneyHandler>();
        wallet->moneyText = label;
        wallet->currentMoney = startingMoney;
        depth = &scene().CreateGameObject("depth").AddComponent<LevelManager>();
        roster = &scene().CreateGameObject("roster").AddComponent<MinersController>();
        progress = &scene().CreateGameObject("progress").AddComponent<LevelBalanceManager>();
        progress->levelManager = depth;
        // With wireWallet false the progress keeper holds no wallet, though the wallet object
        // still exists in the scene.
        progress->moneyHandler = wireWallet ? wallet : nullptr;
        balance->resourcesInMerge = {{1, 0, 0}, {2, 1, 0}};
    }

    // Records announcements as text: "merge:0", "ADDMINER:50", ...
    void RecordAnnouncements() {
        // Both events are reached through their classes, so this can be called before BuildScene
        // to record start-up announcements too.
        mergeLog = MinersController::MergeActivity.Subscribe([this](bool possible) {
            announcements.push_back(std::string("merge:") + (possible ? "1" : "0"));
        });
        priceLog = EventManager::UpdatePrice.Subscribe([this](UpgradeButtonType type, float price) {
            // Indexed by the enum's numeric value, so the names must follow the order of
            // UpgradeButtonType.
            static const char* kNames[] = {"ADDMINER", "MINECART", "CONVEYOR", "MERGE", "INCOME"};
            // The cast drops any fraction: a price of 120.9 is recorded as 120.
            announcements.push_back(std::string(kNames[static_cast<int>(type)]) + ":" +
                                    std::to_string(static_cast<long long>(price)));
        });
    }

    // Adds a miner of that level to the roster (the roster's own hiring comes later).
    void AddMinerOfLevel(int level) {
        auto& miner = scene().CreateGameObject("miner").AddComponent<Miner>();
        miner.level = level;
        miner.listener = roster;
        roster->miners.push_back(&miner);
    }

    std::filesystem::path SavePath() const { return dataDir_.path() / "SaveData" / "GameSave.comp3"; }
    const std::filesystem::path& DataDir() const { return dataDir_.path(); }

    BalanceInspector* balance = nullptr;
    engine::ui::TextLabel* label = nullptr;
    MoneyHandler* wallet = nullptr;
    LevelManager* depth = nullptr;
    MinersController* roster = nullptr;
    LevelBalanceManager* progress = nullptr;
    std::vector<std::string> announcements;
    // Declared after announcements, so both subscriptions are destroyed before the list their
    // callbacks write to.
    engine::Subscription mergeLog;
    engine::Subscription priceLog;

  private:
    TempDir dataDir_;
};
