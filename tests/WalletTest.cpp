/*
 * Tests the wallet alone, without buttons or prices: how spending, income and loading change the
 * balance, the label and the withheld amount. The fixture logs each balance the income event
 * carries, so a test can also prove that an operation stayed silent. Spending and loading must
 * raise nothing, while income is announced even if it adds nothing.
 */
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
        // A text no balance produces, so a label showing a number was written by the wallet or the
        // test.
        label->SetText("scene text");
        wallet = &scene().CreateGameObject("wallet").AddComponent<MoneyHandler>();
        wallet->moneyText = label;
        // The event is shared by all wallets and the callback writes to this fixture. The
        // subscription is kept in the last member, which is destroyed before the log it fills.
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
    // Setting currentMoney directly does not go through the wallet's methods, so the label is set
    // by hand to match.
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
    // The event carries the balance, not the amount: 1200 + 34 = 1234, then 1234 again for the
    // income of 0.
    EXPECT_EQ(raised, (std::vector<int>{1234, 1234}));
    EXPECT_EQ(MoneyHandler::CurrentMoney(), 1234);
}

// The save holds an int32: income fills the wallet to the largest balance, the rest is withheld (and
// counted), and the label says the wallet is full until a purchase makes room.
TEST_F(Wallet, IncomeStopsAtTheLargestBalanceAndWhatIsOverIsWithheld) {
    constexpr int kCap = std::numeric_limits<int>::max();
    struct Step {
        enum { Load, Add, Spend } action;
        int value;
        int balance;
        // Wider than the balance, because the total withheld passes the int range within these
        // steps.
        long long withheld;
        const char* label;
    };
    // The steps share one wallet, so each starts from the balance the last one left. After
    // spending 30, income of 50 fills those 30 and withholds 20, raising the total by 20 from 100
    // to 120 over kCap. Loading leaves that total alone.
    const Step steps[] = {
        {Step::Load, kCap - 5, kCap - 5, 0, "2.1B"},
        {Step::Add, 5, kCap, 0, "2.1B FULL"},  // exactly full: nothing over
        {Step::Add, 100, kCap, 100, "2.1B FULL"},
        {Step::Add, kCap, kCap, 100 + static_cast<long long>(kCap), "2.1B FULL"},
        {Step::Spend, 30, kCap - 30, 100 + static_cast<long long>(kCap), "2.1B"},
        {Step::Add, 50, kCap, 120 + static_cast<long long>(kCap), "2.1B FULL"},
        {Step::Load, kCap, kCap, 120 + static_cast<long long>(kCap), "2.1B FULL"},
    };
    for (const Step& step : steps) {
        switch (step.action) {
            case Step::Load:
                wallet->LoadMoney(step.value);
                break;
            case Step::Add:
                wallet->AddMoney(step.value);
                break;
            case Step::Spend:
                EXPECT_TRUE(wallet->TrySpendMoney(step.value));
                break;
        }
        EXPECT_EQ(wallet->currentMoney, step.balance) << step.value;
        EXPECT_EQ(wallet->withheldAtCap, step.withheld) << step.value;
        EXPECT_EQ(label->text(), step.label) << step.value;
        EXPECT_EQ(wallet->IsFull(), step.balance == kCap);
    }
    // One entry for each of the four Add steps; the loads and the purchase add none.
    EXPECT_EQ(raised, (std::vector<int>{kCap, kCap, kCap, kCap})) << "income at the cap is still announced";
}

TEST_F(Wallet, LoadingShowsTheBalanceAndRaisesNothing) {
    wallet->LoadMoney(5000);
    EXPECT_EQ(label->text(), "5.0K");
    EXPECT_TRUE(raised.empty());
}

TEST_F(Wallet, EnoughMoneyNeverForTheUnavailableMarker) {
    // Even the largest balance must not cover the marker.
    wallet->currentMoney = std::numeric_limits<int>::max();
    EXPECT_FALSE(wallet->isEnoughMoney(kUnavailablePrice));
    wallet->currentMoney = 0;
    EXPECT_TRUE(wallet->isEnoughMoney(0));
    EXPECT_FALSE(wallet->isEnoughMoney(1));
}

}  // namespace
