#include <gtest/gtest.h>

#include <limits>

#include "economy/UnavailablePrice.h"
#include "support/EconomyWorld.h"

namespace {

class Wallet : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        label = &scene().CreateGameObject("label").AddComponent<engine::ui::TextLabel>();
        label->SetText("scene text");
        wallet = &scene().CreateGameObject("wallet").AddComponent<MoneyHandler>();
        wallet->moneyText = label;
        moneyLog = MoneyHandler::OnMoneyAdd.Subscribe([this](int balance) { raised.push_back(balance); });
    }
    engine::ui::TextLabel* label = nullptr;
    MoneyHandler* wallet = nullptr;
    std::vector<int> raised;
    engine::Subscription moneyLog;
};

TEST_F(Wallet, SpendingPaysWhenTheBalanceCoversThePrice) {
    wallet->currentMoney = 100;
    EXPECT_TRUE(wallet->TrySpendMoney(100));
    EXPECT_EQ(wallet->currentMoney, 0);
    EXPECT_EQ(label->text(), "0");

    wallet->currentMoney = 99;
    label->SetText("99");
    EXPECT_FALSE(wallet->TrySpendMoney(100));
    EXPECT_EQ(wallet->currentMoney, 99);
    EXPECT_EQ(label->text(), "99");
    EXPECT_TRUE(raised.empty()) << "spending raises nothing";
}

TEST_F(Wallet, IncomeIsAnnouncedWithTheNewBalanceEvenWhenZero) {
    wallet->currentMoney = 1200;
    wallet->AddMoney(34);
    EXPECT_EQ(label->text(), "1.2K");
    wallet->AddMoney(0);
    EXPECT_EQ(raised, (std::vector<int>{1234, 1234}));
    EXPECT_EQ(MoneyHandler::CurrentMoney(), 1234);
}

TEST_F(Wallet, IncomeStopsAtTheLargestBalance) {
    wallet->currentMoney = std::numeric_limits<int>::max() - 5;
    wallet->AddMoney(100);
    EXPECT_EQ(wallet->currentMoney, std::numeric_limits<int>::max());
    EXPECT_EQ(raised.back(), std::numeric_limits<int>::max());
    EXPECT_EQ(label->text(), "2.1B");
}

TEST_F(Wallet, LoadingShowsTheBalanceAndRaisesNothing) {
    wallet->LoadMoney(5000);
    EXPECT_EQ(label->text(), "5.0K");
    EXPECT_TRUE(raised.empty());
}

TEST_F(Wallet, EnoughMoneyNeverForTheUnavailableMarker) {
    wallet->currentMoney = std::numeric_limits<int>::max();
    EXPECT_FALSE(wallet->isEnoughMoney(kUnavailablePrice));
    wallet->currentMoney = 0;
    EXPECT_TRUE(wallet->isEnoughMoney(0));
    EXPECT_FALSE(wallet->isEnoughMoney(1));
}

}  // namespace
