#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "app/Bot.h"
#include "core/EventManager.h"
#include "economy/MoneyHandler.h"
#include "economy/TapHandler.h"
#include "economy/UnavailablePrice.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// The headless bot in the assembled game with its first miner.
class BotPlay : public MineWorld {
  protected:
    void SetUp() override {
        MineWorld::SetUp();
        WithCrew();
        Build();
        purchaseLog = EventManager::OnLevelUpgrade.Subscribe(
            [this](UpgradeButtonType type) { bought.push_back(type); });
    }
    // Money set and shown to the buttons, as income would.
    void SetMoney(std::int32_t money) {
        objects().wallet->LoadMoney(money);
        progress().CastPricesUpgrade();
    }
    std::int32_t Money() const { return objects().wallet->currentMoney; }
    // The cheapest upgrade on offer now and its price.
    std::pair<UpgradeButtonType, std::int32_t> Cheapest() const {
        const std::array<std::pair<UpgradeButtonType, std::int32_t>, 5> prices = {{
            {UpgradeButtonType::ADDMINER, LevelBalanceManager::AddMinerPrice()},
            {UpgradeButtonType::MINECART, LevelBalanceManager::MineCartPrice()},
            {UpgradeButtonType::CONVEYOR, LevelBalanceManager::ConveyorPrice()},
            {UpgradeButtonType::MERGE, LevelBalanceManager::MergePrice()},
            {UpgradeButtonType::INCOME, LevelBalanceManager::IncomePrice()},
        }};
        std::optional<std::pair<UpgradeButtonType, std::int32_t>> cheapest;
        for (const auto& p : prices) {
            if (p.second != kUnavailablePrice && (!cheapest || p.second < cheapest->second)) cheapest = p;
        }
        return *cheapest;
    }

    std::vector<UpgradeButtonType> bought;
    engine::Subscription purchaseLog;
};

TEST_F(BotPlay, FindsThePanelsFiveButtons) {
    Bot bot(scene(), kStep);
    EXPECT_EQ(bot.buttonCount(), 5u);
}

// With money for everything, one purchase a frame, each the cheapest on offer at that moment, paid at its
// price: hires, merges (once two miners share a level) and the rest, as the prices change after each.
TEST_F(BotPlay, BuysTheCheapestUpgradeOnOfferOncePerFrame) {
    SetMoney(1000000);
    Bot bot(scene(), kStep);
    bool merged = false;
    for (int frame = 0; frame < 40; ++frame) {
        const auto [kind, price] = Cheapest();
        const std::int32_t before = Money();
        bought.clear();
        bot.BeforeFrame();
        ASSERT_EQ(bought.size(), 1u) << "frame " << frame;
        EXPECT_EQ(bought[0], kind) << "frame " << frame;
        EXPECT_EQ(before - Money(), price) << "frame " << frame;
        merged = merged || kind == UpgradeButtonType::MERGE;
        Frame(kStep);
    }
    EXPECT_EQ(bot.purchases(), 40);
    EXPECT_EQ(bot.paid(), 1000000 - Money());
    EXPECT_TRUE(merged) << "forty purchases include a merge";
}

// A player who only hires and merges: with money for everything it never touches the transport or the
// income, and keeps buying the cheaper of a hire and a merge until a full crew has nothing left to merge.
TEST_F(BotPlay, HireAndMergeBuysOnlyHiresAndMerges) {
    SetMoney(1000000);
    Bot bot(scene(), kStep, Bot::Strategy::HireAndMerge);
    std::vector<UpgradeButtonType> all;
    for (int frame = 0; frame < 60; ++frame) {
        bought.clear();
        bot.BeforeFrame();
        all.insert(all.end(), bought.begin(), bought.end());
        Frame(kStep);
    }
    ASSERT_GE(all.size(), 10u);
    int merges = 0;
    for (UpgradeButtonType kind : all) {
        EXPECT_TRUE(kind == UpgradeButtonType::ADDMINER || kind == UpgradeButtonType::MERGE)
            << static_cast<int>(kind);
        merges += kind == UpgradeButtonType::MERGE;
    }
    EXPECT_GT(merges, 0);
    EXPECT_EQ(bot.purchases(), static_cast<int>(all.size()));
}

TEST(BotStrategy, NamedOnTheCommandLine) {
    Bot::Strategy strategy = Bot::Strategy::HireAndMerge;
    EXPECT_TRUE(Bot::StrategyNamed("cheapest", strategy));
    EXPECT_EQ(strategy, Bot::Strategy::Cheapest);
    EXPECT_TRUE(Bot::StrategyNamed("hire-merge", strategy));
    EXPECT_EQ(strategy, Bot::Strategy::HireAndMerge);
    EXPECT_FALSE(Bot::StrategyNamed("merge", strategy));
    EXPECT_EQ(strategy, Bot::Strategy::HireAndMerge) << "an unknown name leaves the strategy alone";
}

// Short of the cheapest upgrade the bot buys nothing (whatever costs more is out of reach too), and buys it
// as soon as the wallet covers it.
TEST_F(BotPlay, WaitsUntilTheWalletCoversTheCheapestUpgrade) {
    Bot bot(scene(), kStep);
    const auto [kind, price] = Cheapest();
    SetMoney(price - 1);
    bot.BeforeFrame();
    Frame(kStep);
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(Money(), price - 1);
    SetMoney(price);
    bot.BeforeFrame();
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0], kind);
    EXPECT_EQ(Money(), 0);
}

// A tap with the first frame and every 3 s after: the boost starts and nothing is pressed by it.
TEST_F(BotPlay, TapsEveryThreeSecondsOfSimulatedTime) {
    Bot bot(scene(), kStep);
    auto* tap = scene().FindObjectOfType<TapHandler>();
    ASSERT_NE(tap, nullptr);
    std::vector<long long> tapFrames;
    for (int frame = 0; frame < 600; ++frame) {
        bot.BeforeFrame();
        if (scene().input().GetPointerUp()) tapFrames.push_back(frame);
        Frame(kStep);
        if (frame == 0) {
            EXPECT_TRUE(tap->IsBoost());
        }
    }
    EXPECT_EQ(tapFrames, (std::vector<long long>{0, 180, 360, 540}));
    EXPECT_EQ(bot.taps(), 4);
    EXPECT_TRUE(bought.empty()) << "no money, and the taps land on no button";
}

class BotTapOnScreen : public BotPlay, public ::testing::WithParamInterface<std::pair<int, int>> {};

// On a phone's portrait screen, the window's and a landscape one, the tap lands on the screen and on none
// of the scene's buttons, while each button's own middle would press it.
TEST_P(BotTapOnScreen, LandsOnNoButton) {
    engine::Screen::SetSize(GetParam().first, GetParam().second);
    const engine::Vector2 tap = Bot::TapPosition();
    EXPECT_TRUE(tap.x > 0 && tap.x < static_cast<float>(GetParam().first));
    EXPECT_TRUE(tap.y > 0 && tap.y < static_cast<float>(GetParam().second));
    const engine::ui::Canvas canvas = engine::ui::Canvas::Current();
    const auto buttons = scene().FindObjectsOfType<engine::ui::Button>();
    ASSERT_EQ(buttons.size(), 5u);
    for (const engine::ui::Button* button : buttons) {
        const auto rect = button->ScreenRect(canvas);
        ASSERT_TRUE(rect.has_value());
        EXPECT_TRUE(button->HitTest(rect->center(), canvas));
        EXPECT_FALSE(button->HitTest(tap, canvas)) << button->gameObject().name();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BotTapOnScreen,
                         ::testing::Values(std::pair{720, 1280}, std::pair{540, 960}, std::pair{1080, 2400},
                                           std::pair{1280, 720}),
                         PrintedName());

}  // namespace
