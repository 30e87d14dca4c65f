#include <gtest/gtest.h>

#include "economy/MoneyHandler.h"

// Income fills the wallet to the save's int32 and the rest is withheld, never wrapped: the same sum for
// play's payments and the offline grant.
TEST(WalletDeposit, FillsToTheCapAndWithholdsTheRest) {
    constexpr std::int32_t kMax = MoneyHandler::kMaxMoney;
    struct Case {
        std::int32_t balance;
        std::int64_t income;
        std::int32_t after;
        std::int64_t withheld;
    };
    const Case cases[] = {
        {10, 5, 15, 0},
        {kMax - 5, 5, kMax, 0},
        {kMax - 5, 6, kMax, 1},
        {kMax, 1, kMax, 1},
        {1000, std::int64_t{1} << 40, kMax, (std::int64_t{1} << 40) + 1000 - kMax},
        {50, -20, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " + " << c.income);
        const MoneyHandler::Deposit d = MoneyHandler::Deposited(c.balance, c.income);
        EXPECT_EQ(d.balance, c.after);
        EXPECT_EQ(d.withheld, c.withheld);
    }
}
