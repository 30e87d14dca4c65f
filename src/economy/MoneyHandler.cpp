/*
 * Every change made here to the balance stays within the int32 range and ends by redrawing the
 * label. Income is first split into what fits and what is withheld, while spending is refused,
 * with nothing changed, when the balance is too low.
 */
#include "economy/MoneyHandler.h"

#include <algorithm>
#include <limits>
#include <string>

#include "economy/NumberFormatter.h"
#include "economy/UnavailablePrice.h"

namespace {
std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b) {
    // Summed in 64 bits, so an overflow is clamped instead of wrapping.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void MoneyHandler::LoadMoney(std::int32_t value) {
    currentMoney = value;
    ShowMoney();
}

MoneyHandler::Deposit MoneyHandler::Deposited(std::int32_t balance, std::int64_t income) {
    const std::int64_t sum = static_cast<std::int64_t>(balance) + income;
    // With a balance of 2147483000 and income of 1000, the balance becomes 2147483647 and 353 is
    // withheld.
    return {SaturatingAdd(balance, income), sum > kMaxMoney ? sum - kMaxMoney : 0};
}

void MoneyHandler::AddMoney(std::int32_t value) {
    const Deposit deposit = Deposited(currentMoney, value);
    withheldAtCap += deposit.withheld;
    currentMoney = deposit.balance;
    ShowMoney();
    // Raised last, so listeners find the balance, withheld total and label already updated.
    OnMoneyAdd.Raise(currentMoney);
}

bool MoneyHandler::TrySpendMoney(std::int32_t value) {
    if (currentMoney < value) return false;
    // Widened before negating, since the lowest int32 has no int32 negation.
    currentMoney = SaturatingAdd(currentMoney, -static_cast<std::int64_t>(value));
    ShowMoney();
    return true;
}

bool MoneyHandler::isEnoughMoney(std::int32_t price) const {
    // The unavailable marker is refused whatever the balance.
    return price != kUnavailablePrice && currentMoney >= price;
}

void MoneyHandler::ShowMoney() {
    // Without a label the balance still changes; only the display is skipped.
    if (moneyText == nullptr) return;
    // A full wallet looks like any 2.1B; the marker tells the player that income has stopped.
    std::string text = NumberFormatter::IntToKMB(currentMoney);
    if (IsFull()) text += kFullMarker;
    moneyText->SetText(text);
}
