#pragma once

#include <array>
#include <string>
#include <string_view>

// Compact number texts for the player: 999, 1.2K, 15K, 2.1B, with a suffix for every power of 1000 up to
// 10^126. Class-level only. All text is culture-invariant: "." as the decimal point, no digit grouping.
class NumberFormatter {
  public:
    NumberFormatter() = delete;

    static constexpr std::size_t kSuffixes = 43;

    // names[i] is the suffix of numbers from 1000^i; "AC" really does come before "AB".
    static constexpr std::array<std::string_view, kSuffixes> names = {
        "",   "K",  "M",  "B",  "T",  "Q",  "S",  "N",  "H",  "I",  "J",  "A",  "L",  "C",  "G",
        "P",  "E",  "R",  "F",  "D",  "U",  "V",  "W",  "X",  "Y",  "Z",  "AA", "AC", "AB", "AD",
        "AE", "AF", "AG", "AH", "AI", "AJ", "AK", "AL", "AM", "AN", "AO", "AP", "AQ",
    };

    // E[i] = 10^(3(i + 1)), the first value past suffix i. Literals, so each is the correctly rounded double.
    static constexpr std::array<double, kSuffixes> E = {
        1e3,  1e6,  1e9,  1e12,  1e15,  1e18,  1e21,  1e24,  1e27,  1e30,  1e33,  1e36,  1e39,  1e42, 1e45,
        1e48, 1e51, 1e54, 1e57,  1e60,  1e63,  1e66,  1e69,  1e72,  1e75,  1e78,  1e81,  1e84,  1e87, 1e90,
        1e93, 1e96, 1e99, 1e102, 1e105, 1e108, 1e111, 1e114, 1e117, 1e120, 1e123, 1e126, 1e129,
    };

    // The wallet label.
    static std::string IntToKMB(int number);
    // Upgrade price labels; below 1000 the fraction is dropped.
    static std::string ToKMB(double number);
    // Up to two decimals, trailing zeros dropped.
    static std::string ToMenuKMB(double number);
    static std::string FormatMoneyPerSeconds(double number);
    // The number cut down to the precision IntToKMB would show.
    static double FloatToKMBFloor(float number);

    // floor(10^aDigits * aValue) / 10^aDigits, and the same rounding up.
    static double Floor(double aValue, int aDigits);
    static double Ceil(double aValue, int aDigits);
};
