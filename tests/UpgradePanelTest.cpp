/*
 * Checks the upgrade panel in three widening settings: star rows given a level directly, price
 * buttons beside a wallet and a miner roster, and purchases in the assembled game. Prices reach
 * the buttons by announcement, so the tests change money, prices or miners, let a frame or
 * CastPricesUpgrade announce them, and then read text, opacity and interactable. The merge button
 * also hears a separate merge check, which changes it without an announcement. A press travels the
 * other way, from button to purchase, and shows in the wallet, the roster and the saved record.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/EventManager.h"
#include "economy/BalanceInspector.h"
#include "economy/UnavailablePrice.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "progress/ButtonStarsHandler.h"
#include "progress/UIManager.h"
#include "progress/UpgradeButton.h"
#include "support/EconomyWorld.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"

namespace {

// ---- star rows ----

// Four rows of 3 to 6 stars, all stars off, only the first row shown, as the scene starts them.
class StarRows : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        stars = &scene().CreateGameObject("stars").AddComponent<ButtonStarsHandler>();
        // Addresses of the handler's own fields, so that the loop below fills the handler itself
        // and not local copies.
        engine::GameObject** rows[] = {&stars->stars3, &stars->stars4, &stars->stars5, &stars->stars6};
        std::vector<engine::GameObject*>* parts[] = {&stars->stars3parts, &stars->stars4parts,
                                                     &stars->stars5parts, &stars->stars6parts};
        for (int row = 0; row < 4; ++row) {
            *rows[row] = &scene().CreateGameObject("row");
            for (int i = 0; i < row + 3; ++i) {
                auto& star = scene().CreateGameObject("star", &(*rows[row])->transform());
                // Each star is switched off on its own, apart from its row, because showing a row
                // must not light the stars in it.
                star.SetActive(false);
                parts[row]->push_back(&star);
            }
            (*rows[row])->SetActive(row == 0);
        }
    }

    // The row length shown (0 for none) and how many of its stars are lit.
    std::pair<int, int> Shown() const {
        // Stars are counted only in rows that are shown, by their own active flag. A star left on
        // in a hidden row therefore does not add to the result, and two rows shown at once fail
        // the test here.
        const std::pair<engine::GameObject*, const std::vector<engine::GameObject*>*> rows[] = {
            {stars->stars3, &stars->stars3parts},
            {stars->stars4, &stars->stars4parts},
            {stars->stars5, &stars->stars5parts},
            {stars->stars6, &stars->stars6parts}};
        std::pair<int, int> shown{0, 0};
        for (int row = 0; row < 4; ++row) {
            if (!rows[row].first->activeSelf()) continue;
            EXPECT_EQ(shown.first, 0) << "two rows shown";
            shown.first = row + 3;
            for (engine::GameObject* star : *rows[row].second) shown.second += star->activeSelf() ? 1 : 0;
        }
        return shown;
    }

    ButtonStarsHandler* stars = nullptr;
};

struct StarCase {
    int level;
    int row;  // stars in the row shown, 0 for none
    int lit;
};

// How the test log names the case.
void PrintTo(const StarCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class StarLevels : public StarRows, public ::testing::WithParamInterface<StarCase> {};

// The rows follow one another, so each starts counting where the one before is full: they end at
// levels 3, 7, 12 and 18. Level 8 is therefore 8 - 7 = 1 star in the row of five. Below level 1
// the first row stays with nothing lit, and past 18 no row is shown.
TEST_P(StarLevels, ShowOneRowWithTheLevelsStarsLit) {
    const StarCase c = GetParam();
    stars->UpgradeStars(c.level);
    EXPECT_EQ(Shown(), std::make_pair(c.row, c.lit)) << "level " << c.level;
}

// The table takes both sides of each change of row (3 and 4, 7 and 8, 12 and 13, 18 and 19) and
// the largest int, which must also end with no row.
INSTANTIATE_TEST_SUITE_P(Table, StarLevels,
                         ::testing::Values(StarCase{-1, 3, 0}, StarCase{0, 3, 0}, StarCase{1, 3, 1},
                                           StarCase{3, 3, 3}, StarCase{4, 4, 1}, StarCase{7, 4, 4},
                                           StarCase{8, 5, 1}, StarCase{12, 5, 5}, StarCase{13, 6, 1},
                                           StarCase{18, 6, 6}, StarCase{19, 0, 0},
                                           StarCase{std::numeric_limits<int>::max(), 0, 0}),
                         PrintedName());

// Level 6 lights 6 - 3 = 3 stars of the row of four. Level 4 alone would light one, yet three
// remain, so a handler that has shown a higher level cannot be used to show a lower one of the
// same row.
TEST_F(StarRows, LitStarsStayLitWhenALowerLevelOfTheRowIsShown) {
    stars->UpgradeStars(6);
    stars->UpgradeStars(4);
    EXPECT_EQ(Shown(), std::make_pair(4, 3)) << "stars are only ever switched on";
}

// ---- price buttons ----

class PriceButtons : public EconomyWorld {
  protected:
    // The references are wired while the build scope is open; it closes on return. The button has
    // no price to show until the next announcement, so tests run a frame before reading it.
    UpgradeButton& AddButton(UpgradeButtonType type) {
        engine::Scene::BuildScope scope(scene());
        auto& object = scene().CreateGameObject("button");
        auto& button = object.AddComponent<UpgradeButton>();
        button.buttonObject = &object.AddComponent<engine::ui::Button>();
        button.image = &object.AddComponent<engine::ui::Image>(engine::Color{0.2f, 0.4f, 0.6f, 1});
        button.priceText = &scene().CreateGameObject("price").AddComponent<engine::ui::TextLabel>();
        button.upgradeType = type;
        return button;
    }
    static bool Enabled(const UpgradeButton& b) { return b.buttonObject->interactable; }
    // The look of a button is carried by the alpha of its image: 0.5 when disabled, 1 when
    // enabled.
    static float Opacity(const UpgradeButton& b) { return b.image->color.a; }
};

TEST_F(PriceButtons, ShowThePriceAndEnableOnceTheBalanceCoversIt) {
    BuildScene(/*startingMoney=*/1499);
    // Replaced before the first frame, so that the first announcement already carries this price,
    // one more than the wallet holds.
    balance->incomePrice = {1500};
    UpgradeButton& income = AddButton(UpgradeButtonType::INCOME);
    Frame();  // the first announcement
    EXPECT_EQ(income.priceText->text(), "1.5K");
    EXPECT_FALSE(Enabled(income));
    EXPECT_EQ(Opacity(income), 0.5f);
    EXPECT_EQ(income.image->color.b, 0.6f) << "the image keeps its colour";

    // This brings the balance to exactly 1500: a balance equal to the price is enough.
    wallet->AddMoney(1);  // income re-announces the prices
    EXPECT_TRUE(Enabled(income));
    EXPECT_EQ(Opacity(income), 1.0f);
}

TEST_F(PriceButtons, TheUnavailableMarkerShowsMaxAndDisables) {
    // Plenty of money, so that the disabled merge button can only come from the marker and not
    // from a short balance.
    BuildScene(/*startingMoney=*/1000000);
    UpgradeButton& merge = AddButton(UpgradeButtonType::MERGE);
    UpgradeButton& hire = AddButton(UpgradeButtonType::ADDMINER);
    Frame();
    EXPECT_EQ(merge.priceText->text(), "MAX") << "one miner: nothing to merge";
    EXPECT_FALSE(Enabled(merge));
    EXPECT_EQ(hire.priceText->text(), "50") << "each button shows its own price only";
    EXPECT_TRUE(Enabled(hire));
}

// The wallet's content, and whether the merge button should be enabled once a merge costing 200
// becomes possible.
struct KeeperBackCase {
    int money;
    bool enabled;
};

void PrintTo(const KeeperBackCase& c, std::ostream* os) {
    *os << c.money << " in the wallet";
}

class KeeperBack : public PriceButtons, public ::testing::WithParamInterface<KeeperBackCase> {};

// A keeper back from its merge run makes a merge possible again between two announcements of the prices:
// the merge button lights up then only if the wallet covers the merge, and shows its price at once.
TEST_P(KeeperBack, LightsMergeOnlyWhenTheWalletCoversIt) {
    const KeeperBackCase c = GetParam();
    BuildScene(c.money);
    UpgradeButton& merge = AddButton(UpgradeButtonType::MERGE);
    UpgradeButton& hire = AddButton(UpgradeButtonType::ADDMINER);
    Frame();  // the first announcement
    AddMinerOfLevel(2);
    progress->CastPricesUpgrade();
    ASSERT_FALSE(Enabled(merge)) << "one miner: nothing to merge";
    ASSERT_EQ(merge.priceText->text(), "MAX");
    // Remembered rather than written as a constant, because the wallets in the table differ and
    // what matters is that the merge check leaves this button alone.
    const bool hireBefore = Enabled(hire);

    auto& keeper = scene().CreateGameObject("keeper").AddComponent<Miner>();
    keeper.level = 2;
    keeper.listener = roster;
    // The roster is told directly and no CastPricesUpgrade follows, so the new state and the price
    // in place of MAX must come from the merge check itself.
    roster->OnMergeRunEnded(keeper);  // two of level 2 now; the merge costs 200

    EXPECT_EQ(Enabled(merge), c.enabled);
    EXPECT_EQ(Opacity(merge), c.enabled ? 1.0f : 0.5f);
    EXPECT_EQ(merge.priceText->text(), "200");
    EXPECT_EQ(Enabled(hire), hireBefore) << "only the merge button listens to the merge check";
}

INSTANTIATE_TEST_SUITE_P(Table, KeeperBack,
                         ::testing::Values(KeeperBackCase{16, false}, KeeperBackCase{199, false},
                                           KeeperBackCase{200, true}, KeeperBackCase{1000, true}),
                         PrintedName());

TEST_F(PriceButtons, TheMergeCheckDarkensMergeWhenNoMergeIsLeft) {
    BuildScene(/*startingMoney=*/1000);
    UpgradeButton& merge = AddButton(UpgradeButtonType::MERGE);
    Frame();
    AddMinerOfLevel(1);
    AddMinerOfLevel(1);
    progress->CastPricesUpgrade();
    ASSERT_TRUE(Enabled(merge));
    // The pair of miners and the money are still there, so the button goes dark on the value of
    // the event alone.
    MinersController::MergeActivity.Raise(false);
    EXPECT_FALSE(Enabled(merge));
}

// A full wallet covers every price an int32 holds, so every button on offer is bright; a price the float on
// its way turns into 2^31 is beyond any balance, and the button says so as it does for the marker.
TEST_F(PriceButtons, AFullWalletEnablesEveryPriceItCanPayAndShowsMaxForOneNoBalanceReaches) {
    // Just below 2^31 floats lie 128 apart, so 2147483520 is exact, while 2147483600 is 80 above
    // it and only 48 below 2^31 and rounds up. INT32_MAX rounds up the same way.
    const struct {
        std::int32_t price;
        const char* label;
        bool enabled;
    } cases[] = {
        {1500, "1.5K", true},
        {2147483520, "2.1B", true},  // the largest float below 2^31
        {2147483600, "MAX", false},  // a float of 2^31
        {std::numeric_limits<std::int32_t>::max(), "MAX", false},
    };
    BuildScene();
    UpgradeButton& income = AddButton(UpgradeButtonType::INCOME);
    {
        engine::Scene::BuildScope scope(scene());
        scene().CreateGameObject("panel").AddComponent<UIManager>();
    }
    Frame();
    for (const auto& c : cases) {
        balance->incomePrice = {c.price};
        // Filled again for every case, so that what the previous purchase took does not carry
        // over, and before the announcement that compares it with the price.
        wallet->LoadMoney(MoneyHandler::kMaxMoney);
        progress->CastPricesUpgrade();
        EXPECT_EQ(income.priceText->text(), c.label) << c.price;
        EXPECT_EQ(Enabled(income), c.enabled) << c.price;
        // Raising the event goes round the disabled button, so an unchanged wallet shows that the
        // purchase refuses by itself.
        EventManager::OnUpgradeClick.Raise(UpgradeButtonType::INCOME);  // as a press would, enabled or not
        EXPECT_EQ(wallet->currentMoney,
                  c.enabled ? MoneyHandler::kMaxMoney - c.price : MoneyHandler::kMaxMoney)
            << c.price;
    }
}

// Fractions are cut towards zero, so -2.5 gives -2. Converting a float outside the int32 range, or
// a NaN, is undefined in C++, so such values have to be caught before the cast. The bottom value
// -2^31 would fit an int32, yet it is expected to give the marker as well.
TEST(PriceFromFloat, TruncatesAndTurnsWhatNoInt32HoldsIntoTheMarker) {
    const struct {
        float price;
        std::int32_t expected;
    } cases[] = {
        {1499.9f, 1499},
        {-2.5f, -2},
        {16777217.0f, 16777216},  // the float on the way rounds it
        {2147483520.0f, 2147483520},
        {2147483648.0f, kUnavailablePrice},  // what INT32_MAX becomes as a float
        {-2147483648.0f, kUnavailablePrice},
        {std::numeric_limits<float>::infinity(), kUnavailablePrice},
        {std::nanf(""), kUnavailablePrice},
    };
    for (const auto& c : cases) EXPECT_EQ(UpgradeButton::PriceFromFloat(c.price), c.expected) << c.price;
}

// ---- purchases in the assembled game ----

class Purchases : public MineWorld {
  protected:
    void BeforeStart() override {
        // Hire prices by purchase: the first costs 50, the second 120. The tests below count with
        // these numbers.
        BalanceInspector::Instance().addMinerPrice = {50, 120, 260, 520, 1000, 1900};
    }
    // The crew is requested before the world is built, and the tests start with one miner in the
    // roster.
    void SetUp() override {
        MineWorld::SetUp();
        WithCrew();
        Build();
    }
    UpgradeButton& Button(UpgradeButtonType type) {
        // The enum value is the index, so the panel's buttons must stand in the order of
        // UpgradeButtonType.
        return *objects().panel.buttons[static_cast<std::size_t>(type)];
    }
    // Money set and shown to the buttons, as income would.
    void SetMoney(std::int32_t money) {
        // Loaded before the announcement, so that the buttons are judged against the new sum.
        objects().wallet->LoadMoney(money);
        progress().CastPricesUpgrade();
    }
    // True means that the button fired, not that anything was bought; a purchase can still be
    // refused after it.
    bool Press(UpgradeButtonType type) { return Button(type).buttonObject->Press(); }
    std::int32_t Money() const { return objects().wallet->currentMoney; }
};

// One press takes 70 - 50 = 20 and moves the hire level from 1 to 2, which selects the next price,
// 120. The announcement that follows also disables the button, so the second press changes
// nothing.
TEST_F(Purchases, APressOnHireBuysAMinerAndShowsTheNextPrice) {
    SetMoney(70);
    ASSERT_EQ(roster().miners.size(), 1u);
    ASSERT_EQ(Button(UpgradeButtonType::ADDMINER).priceText->text(), "50");
    ASSERT_TRUE(Press(UpgradeButtonType::ADDMINER));
    EXPECT_EQ(roster().miners.size(), 2u);
    EXPECT_EQ(Money(), 20);
    EXPECT_EQ(record().addMinerLevel, 2);
    EXPECT_EQ(record().minersCount, 2);
    EXPECT_EQ(Button(UpgradeButtonType::ADDMINER).priceText->text(), "120");
    EXPECT_FALSE(Button(UpgradeButtonType::ADDMINER).buttonObject->interactable) << "20 left of 120";
    EXPECT_FALSE(Press(UpgradeButtonType::ADDMINER)) << "a disabled button does not press";
    EXPECT_EQ(roster().miners.size(), 2u);
}

TEST_F(Purchases, WithoutEnoughMoneyNothingChanges) {
    SetMoney(49);
    // Enabled by hand: the purchase itself refuses what the balance does not cover.
    Button(UpgradeButtonType::ADDMINER).SetActivity(true);
    // A copy, not a reference, so that it keeps the values from before the press.
    const LevelData before = record();
    ASSERT_TRUE(Press(UpgradeButtonType::ADDMINER));
    EXPECT_EQ(Money(), 49);
    EXPECT_EQ(roster().miners.size(), 1u);
    EXPECT_EQ(record().addMinerLevel, before.addMinerLevel);
    EXPECT_EQ(record().minersCount, before.minersCount);
}

TEST_F(Purchases, AnUnavailableUpgradeCostsNothing) {
    SetMoney(1000000);
    // Raised directly because the disabled button would not press. The wallet is ample, so the
    // missing pair is what stops the purchase.
    EventManager::OnUpgradeClick.Raise(UpgradeButtonType::MERGE);  // one miner: no merge
    EXPECT_EQ(Money(), 1000000);
    EXPECT_EQ(record().mergeLevel, 1);
}

// Stars count upgrades bought, not the level: at level 5 four are bought, three fill the first
// row, and the fourth is the first star of the row of four.
TEST_F(Purchases, StarIndicatorsShowTheLevelMinusOne) {
    ButtonStarsHandler& minecart = *objects().panel.minecartStars;
    ButtonStarsHandler& conveyor = *objects().panel.conveyorStars;
    EXPECT_TRUE(minecart.stars3->activeSelf());
    EXPECT_FALSE(minecart.stars3parts[0]->activeSelf()) << "level 1: no star lit";

    SetMoney(100000);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Press(UpgradeButtonType::CONVEYOR));
    ASSERT_EQ(record().conveyorLevel, 5);
    EXPECT_FALSE(conveyor.stars3->activeSelf());
    EXPECT_TRUE(conveyor.stars4->activeSelf());
    EXPECT_TRUE(conveyor.stars4parts[0]->activeSelf());
    EXPECT_FALSE(conveyor.stars4parts[1]->activeSelf());
    // Taken from the balance data, since this fixture sets only the hire prices; the four presses
    // use entries 0 to 3.
    const std::vector<std::int32_t>& prices = BalanceInspector::Instance().conveyorUpgradePrice;
    EXPECT_EQ(Money(), 100000 - prices[0] - prices[1] - prices[2] - prices[3]);

    ASSERT_TRUE(Press(UpgradeButtonType::MINECART));
    EXPECT_TRUE(minecart.stars3parts[0]->activeSelf());
    EXPECT_FALSE(minecart.stars3parts[1]->activeSelf());
}

TEST_F(Purchases, MergeBecomesBuyableWithTwoMinersOfALevelAndMergesThem) {
    SetMoney(1000000);
    // The hired miner has the level of the first one, and the purchase refreshes the other buttons
    // too, so merge lights up without another SetMoney.
    ASSERT_TRUE(Press(UpgradeButtonType::ADDMINER));
    UpgradeButton& merge = Button(UpgradeButtonType::MERGE);
    EXPECT_TRUE(merge.buttonObject->interactable);
    EXPECT_NE(merge.priceText->text(), "MAX");
    ASSERT_TRUE(Press(UpgradeButtonType::MERGE));
    EXPECT_EQ(record().mergeLevel, 2);
    // The record counts the merged miner at once, while the two are still on their way.
    EXPECT_EQ(record().minersCount, 1);
    EXPECT_EQ(merge.priceText->text(), "MAX") << "both miners are on their way to merge";
}

TEST_F(Purchases, TheSixthMinerMakesHiringMax) {
    SetMoney(1000000);
    // Five presses on top of the first miner make six and use 50 + 120 + 260 + 520 + 1000 = 1950.
    // The sixth price is still unused and affordable, so MAX comes from the size of the crew, not
    // from the end of the list or the wallet.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Press(UpgradeButtonType::ADDMINER)) << i;
    EXPECT_EQ(roster().miners.size(), 6u);
    EXPECT_EQ(Button(UpgradeButtonType::ADDMINER).priceText->text(), "MAX");
    EXPECT_FALSE(Press(UpgradeButtonType::ADDMINER));
}

}  // namespace
