#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "app/Bot.h"
#include "economy/MoneyHandler.h"
#include "engine/ui/TextLabel.h"
#include "support/MineWorld.h"
#include "transport/Conveyor.h"
#include "transport/PieceAudit.h"

namespace {

constexpr std::int32_t kCap = std::numeric_limits<std::int32_t>::max();
constexpr float kStep = 1.0f / 60.0f;

// A saved balance at the edge of what the save's int32 holds, played for a minute as `--headless --check`
// (and `--bot`) would: every frame audited, the bot's purchases told to the audit.
struct SavedMoney {
    const char* name;
    std::int32_t money;
    bool bot;
};

const SavedMoney kSavedMoney[] = {
    {"AtTheCap", kCap, false},
    {"JustBelowTheCap", kCap - 1, false},
    {"AtTheCapWithTheBot", kCap, true},
};

void PrintTo(const SavedMoney& saved, std::ostream* out) {
    *out << saved.name;
}

class MoneyLimits : public MineWorld, public ::testing::WithParamInterface<SavedMoney> {
  protected:
    // A fresh game's save with this balance, restored.
    void StartWithMoney(std::int32_t money) {
        WithCrew();
        Build();
        scene().SendApplicationQuit();
        SaveObject save = *SaveManager::Load();
        save.Money = money;
        ASSERT_TRUE(SaveManager::Save(save));
        StartOver();
    }
    MoneyHandler& wallet() const { return *objects().wallet; }
};

TEST_P(MoneyLimits, AMinuteOfPlayPassesTheAuditAndTheBalanceNeverPassesTheCap) {
    const SavedMoney& saved = GetParam();
    StartWithMoney(saved.money);
    ASSERT_EQ(wallet().currentMoney, saved.money);

    std::optional<Bot> bot;
    if (saved.bot) bot.emplace(scene(), kStep);
    PieceAudit audit(scene());
    for (int frame = 0; frame < 3600; ++frame) {
        if (bot) {
            const long long paidBefore = bot->paid();
            bot->BeforeFrame();
            audit.Spent(bot->paid() - paidBefore);
        }
        Frame(kStep);
        ASSERT_TRUE(audit.Check()) << "frame " << frame << ": " << audit.failure();
    }
    const long long income = objects().conveyor->paidIncome;
    ASSERT_GT(income, 0) << "the minute paid pieces";
    EXPECT_EQ(audit.expectedIncome(), income);
    if (bot) {
        EXPECT_GT(bot->purchases(), 0);
        EXPECT_LT(wallet().currentMoney, kCap);
    } else {
        // Income over the cap is withheld, not lost silently: the wallet is full and says so.
        EXPECT_EQ(wallet().currentMoney, kCap);
        EXPECT_EQ(audit.withheld(), income - (kCap - saved.money));
        EXPECT_EQ(objects().panel.moneyLabel->text(), "2.1B FULL");
    }

    const std::int32_t played = wallet().currentMoney;
    Restart();
    EXPECT_EQ(wallet().currentMoney, played) << "the balance comes back from the save";
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyLimits, ::testing::ValuesIn(kSavedMoney),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
