#pragma once

#include <array>
#include <string_view>

// Label texts built in a buffer of the caller's, so that a label changing every frame allocates nothing.
using LabelBuffer = std::array<char, 48>;

// `value` as a plain decimal integer.
std::string_view WriteCount(LabelBuffer& buffer, int value);
// "current/limit", both plain decimals.
std::string_view WriteFraction(LabelBuffer& buffer, int current, int limit);
// "+" value "$", the value with at most two decimals and no trailing zeros: 3 as "+3$", 1.5 as "+1.5$".
std::string_view WriteIncome(LabelBuffer& buffer, float value);
