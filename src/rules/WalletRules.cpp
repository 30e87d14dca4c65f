/*
 * Prices a piece by its size, then cuts the price to whole units for the wallet.
 */
#include "rules/WalletRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

float WalletRules::PaymentValue(float incomeValue, int size) {
    return incomeValue * static_cast<float>(size);
}

std::int32_t WalletRules::Income(float value) {
    // 7.5 pays 7. Double holds the int32 maximum exactly; float would round it up to 2^31,
    // overflowing the cast.
    const double floored = std::floor(static_cast<double>(value));
    return static_cast<std::int32_t>(
        std::clamp(floored, 0.0, double{std::numeric_limits<std::int32_t>::max()}));
}
