#pragma once

#include <cstdint>
#include <limits>

#include "core/Singleton.h"
#include "engine/Channel.h"
#include "engine/ui/TextLabel.h"

// The wallet: the player's balance, shown in compact notation.
class MoneyHandler : public Singleton<MoneyHandler> {
  public:
    // Raised after income was added, with the new balance. Spending and loading raise nothing.
    static inline engine::Channel<std::int32_t> OnMoneyAdd;

    // The save holds the balance as an int32: the wallet is full there, and income beyond it is not paid.
    static constexpr std::int32_t kMaxMoney = std::numeric_limits<std::int32_t>::max();
    // Shown beside a full wallet's balance.
    static constexpr const char* kFullMarker = " FULL";

    engine::ui::TextLabel* moneyText = nullptr;
    std::int32_t currentMoney = 0;  // the scene value is a new game's starting balance
    // Income that did not fit in the full wallet, since the wallet was created (for the piece audit).
    long long withheldAtCap = 0;

    static std::int32_t CurrentMoney() { return Instance().currentMoney; }

    // What income leaves in a wallet holding `balance`, in play and in the offline grant alike.
    struct Deposit {
        std::int32_t balance = 0;
        std::int64_t withheld = 0;  // over kMaxMoney
    };
    static Deposit Deposited(std::int32_t balance, std::int64_t income);

    void LoadMoney(std::int32_t value);
    // Income fills the wallet up to kMaxMoney; what is over is withheld, not wrapped around.
    void AddMoney(std::int32_t value);
    bool TrySpendMoney(std::int32_t value);
    bool isEnoughMoney(std::int32_t price) const;
    bool IsFull() const { return currentMoney == kMaxMoney; }

  private:
    void ShowMoney();
};
