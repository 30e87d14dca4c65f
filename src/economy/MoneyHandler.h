#pragma once

#include <cstdint>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/ui/TextLabel.h"

// The wallet: the player's balance, shown in compact notation.
class MoneyHandler : public Singleton<MoneyHandler> {
  public:
    // Raised after income was added, with the new balance. Spending and loading raise nothing.
    static inline engine::Event<std::int32_t> OnMoneyAdd;

    engine::ui::TextLabel* moneyText = nullptr;
    std::int32_t currentMoney = 0;  // the scene value is a new game's starting balance

    static std::int32_t CurrentMoney() { return Instance().currentMoney; }

    void LoadMoney(std::int32_t value);
    // Income stops at the largest balance instead of wrapping around.
    void AddMoney(std::int32_t value);
    bool TrySpendMoney(std::int32_t value);
    bool isEnoughMoney(std::int32_t price) const;

  private:
    void ShowMoney();
};
