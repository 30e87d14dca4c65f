#include "economy/NumberFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <version>

namespace {

struct Suffix {
    bool found = false;  // false below 1000 and past the last suffix (also for NaN)
    double unit = 1;     // 1000^i
    std::string_view name;
    bool small = false;  // one digit before the decimal point
};

Suffix ChooseSuffix(double magnitude) {
    for (std::size_t i = 0; i < NumberFormatter::kSuffixes; ++i) {
        if (magnitude < NumberFormatter::E[i]) {
            if (i == 0) {
                return {};
            }
            double unit = NumberFormatter::E[i - 1];
            return {true, unit, NumberFormatter::names[i], magnitude < 10 * unit};
        }
    }
    return {};
}

std::string NonFinite(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

// Writes `value` with exactly `decimals` decimals, rounded to nearest (ties to even) from the exact binary
// value; returns the length. Where the library has no floating-point to_chars (emscripten's libc++), its
// printf does the same exactly (musl prints the full binary expansion).
std::size_t FixedChars(char* buffer, std::size_t size, double value, int decimals) {
#if defined(__cpp_lib_to_chars)
    auto result = std::to_chars(buffer, buffer + size, value, std::chars_format::fixed, decimals);
    return static_cast<std::size_t>(result.ptr - buffer);
#else
    const int n = std::snprintf(buffer, size, "%.*f", decimals, value);
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
#endif
}

#if !defined(__cpp_lib_to_chars)
// What to_chars(value) writes: the fewest significant digits that read back as the same double, in fixed
// or scientific notation, whichever is shorter (fixed on a tie).
std::string ShortestWithoutToChars(double value) {
    char scientific[40];
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
        if (std::strtod(scientific, nullptr) == value) break;
    }
    // "-d.ddde+XX" into sign, digits and exponent.
    std::string_view text(scientific);
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') digits += c;
    }
    const int exponent = std::atoi(scientific + e + 1);
    const int count = static_cast<int>(digits.size());
    std::string fixed = negative ? "-" : "";
    if (exponent >= count - 1) {
        // A whole number is written with all its digits, as exact as the double is (same length).
        char whole[320];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        fixed = whole;
    } else if (exponent >= 0) {
        fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        fixed += '.';
        fixed += digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed += "0.";
        fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
        fixed += digits;
    }
    std::string sci(text.substr(0, e));
    char exponentText[8];
    std::snprintf(exponentText, sizeof exponentText, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    sci += exponentText;
    return fixed.size() <= sci.size() ? fixed : sci;
}
#endif

// Shortest text that reads back as the same double.
std::string Shortest(double value) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    return ShortestWithoutToChars(value);
#endif
}

// Exactly `decimals` decimals, rounded to nearest from the exact binary value.
std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    // The integer part of a double has at most 309 digits.
    char buffer[320 + std::numeric_limits<double>::max_digits10];
    return std::string(buffer, FixedChars(buffer, sizeof buffer, value, decimals));
}

// to_chars breaks exact ties toward even; this breaks them away from zero.
std::string FixedHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    // Every double has a finite decimal expansion: 1074 fractional digits are always enough to see it all.
    static constexpr int kExact = 1074;
    char buffer[310 + kExact + 2];
    std::string_view exact(buffer, FixedChars(buffer, sizeof buffer, value, kExact));
    std::size_t cut = exact.find('.') + 1 + static_cast<std::size_t>(decimals);
    bool tie = exact[cut] == '5' && exact.find_first_not_of('0', cut + 1) == std::string_view::npos;
    if (tie) {
        // Just past the tie, nearest rounding goes the way we want.
        value = std::nextafter(value, value < 0 ? -std::numeric_limits<double>::infinity()
                                                : std::numeric_limits<double>::infinity());
    }
    return Fixed(value, decimals);
}

// Up to two decimals, without trailing zeros or a trailing point.
std::string UpToTwoDecimals(double value) {
    std::string text = Fixed(value, 2);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

// Shared by IntToKMB and ToKMB: one decimal while small, none otherwise.
std::string Kmb(double number, const Suffix& suffix) {
    if (suffix.small) {
        return Fixed(NumberFormatter::Floor(number / suffix.unit, 1), 1).append(suffix.name);
    }
    return Fixed(NumberFormatter::Floor(number / suffix.unit, 0), 0).append(suffix.name);
}

}  // namespace

std::string NumberFormatter::IntToKMB(int number) {
    // The magnitude comes from a 32-bit negation, which wraps: INT_MIN stays negative, falls below 1000
    // and is printed whole. Done on unsigned values because signed overflow is undefined here.
    std::int32_t negated =
        number < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(number)) : number;
    Suffix suffix = ChooseSuffix(static_cast<double>(negated));
    if (!suffix.found) {
        return std::to_string(number);
    }
    return Kmb(static_cast<double>(number), suffix);
}

std::string NumberFormatter::ToKMB(double number) {
    Suffix suffix = ChooseSuffix(std::fabs(number));
    if (!suffix.found) {
        return Shortest(std::floor(number));
    }
    return Kmb(number, suffix);
}

std::string NumberFormatter::ToMenuKMB(double number) {
    Suffix suffix = ChooseSuffix(std::fabs(number));
    if (!suffix.found) {
        return Shortest(std::floor(number));
    }
    return UpToTwoDecimals(Floor(number / suffix.unit, 2)).append(suffix.name);
}

std::string NumberFormatter::FormatMoneyPerSeconds(double number) {
    Suffix suffix = ChooseSuffix(std::fabs(number));
    if (!suffix.found) {
        return Shortest(number > 10 ? std::floor(number) : number);
    }
    if (number > 10) {
        return Fixed(Floor(number / suffix.unit, 0), 0).append(suffix.name);
    }
    // Only large negative amounts get here; they are rounded, not cut.
    return FixedHalfAwayFromZero(number / suffix.unit, suffix.small ? 1 : 0).append(suffix.name);
}

double NumberFormatter::FloatToKMBFloor(float number) {
    double widened = static_cast<double>(number);
    Suffix suffix = ChooseSuffix(std::fabs(widened));
    if (!suffix.found) {
        return static_cast<double>(std::floor(number));
    }
    return Floor(widened / suffix.unit, suffix.small ? 1 : 0) * suffix.unit;
}

double NumberFormatter::Floor(double aValue, int aDigits) {
    double scale = std::pow(10.0, aDigits);
    return std::floor(scale * aValue) / scale;
}

double NumberFormatter::Ceil(double aValue, int aDigits) {
    double scale = std::pow(10.0, aDigits);
    return std::ceil(scale * aValue) / scale;
}
