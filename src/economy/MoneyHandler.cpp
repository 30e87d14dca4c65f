#include "economy/MoneyHandler.h"

#include <algorithm>
#include <limits>

#include "economy/NumberFormatter.h"
#include "economy/UnavailablePrice.h"

namespace {
std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void MoneyHandler::LoadMoney(std::int32_t value) {
    currentMoney = value;
    ShowMoney();
}

void MoneyHandler::AddMoney(std::int32_t value) {
    currentMoney = SaturatingAdd(currentMoney, value);
    ShowMoney();
    OnMoneyAdd.Raise(currentMoney);
}

bool MoneyHandler::TrySpendMoney(std::int32_t value) {
    if (currentMoney < value) return false;
    currentMoney = SaturatingAdd(currentMoney, -static_cast<std::int64_t>(value));
    ShowMoney();
    return true;
}

bool MoneyHandler::isEnoughMoney(std::int32_t price) const {
    return price != kUnavailablePrice && currentMoney >= price;
}

void MoneyHandler::ShowMoney() {
    if (moneyText != nullptr) moneyText->SetText(NumberFormatter::IntToKMB(currentMoney));
}
