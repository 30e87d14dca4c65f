#pragma once

#include <cstdint>

// What a piece's payment brings, the same in play and in the offline grant. (The wallet's cap is the
// wallet's own, MoneyHandler::Deposit, a layer below.)
class WalletRules {
  public:
    // A piece of `size` paid at the income level's value per unit.
    static float PaymentValue(float incomeValue, int size);
    // What the wallet gets of it: the whole units, within an int32 (the save's balance).
    static std::int32_t Income(float value);
};
