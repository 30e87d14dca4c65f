#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "economy/NumberFormatter.h"

namespace {

enum class Op { IntAndKMB, Int, KMB, Menu, PerSecond, FloatFloor, Floor, Ceil };

struct Case {
    Op op;
    double number;  // converted to the operation's argument type; every value here converts exactly
    std::string_view expected;  // text, or for the numeric operations the exact value
    int digits = 0;             // Floor and Ceil only
};

// The worked examples and edge cases of number formatting, one row each.
constexpr Case kCases[] = {
    // Worked examples: IntToKMB, and ToKMB gives the same for whole numbers.
    {Op::IntAndKMB, 0, "0"},
    {Op::IntAndKMB, 999, "999"},
    {Op::IntAndKMB, 1000, "1.0K"},  // the boundary belongs to the larger suffix, and the .0 is shown
    {Op::IntAndKMB, 1234, "1.2K"},
    {Op::IntAndKMB, 1999, "1.9K"},
    {Op::IntAndKMB, 9999, "9.9K"},  // cut, never rounded up to 10.0K
    {Op::IntAndKMB, 10000, "10K"},
    {Op::IntAndKMB, 12345, "12K"},
    {Op::IntAndKMB, 99999, "99K"},
    {Op::IntAndKMB, 999999, "999K"},
    {Op::IntAndKMB, 1e6, "1.0M"},
    {Op::IntAndKMB, 1234567, "1.2M"},
    {Op::IntAndKMB, 2147483647, "2.1B"},
    {Op::IntAndKMB, -5, "-5"},
    {Op::IntAndKMB, -999, "-999"},
    {Op::IntAndKMB, -1000, "-1.0K"},
    {Op::IntAndKMB, -1234, "-1.3K"},  // cut toward minus infinity
    {Op::IntAndKMB, -10000, "-10K"},
    {Op::IntAndKMB, -12345, "-13K"},
    {Op::IntAndKMB, -2147483647, "-2.2B"},
    // Negating INT_MIN in 32 bits gives INT_MIN again: below 1000, so no suffix.
    {Op::Int, INT_MIN, "-2147483648"},

    {Op::KMB, 1500, "1.5K"},
    {Op::KMB, 2.5e5, "250K"},
    {Op::KMB, 999.9, "999"},
    {Op::KMB, 80.0, "80"},
    {Op::KMB, 0.5, "0"},
    {Op::KMB, -0.5, "-1"},
    {Op::KMB, 999999.5, "999K"},
    {Op::KMB, -1500.5, "-1.6K"},
    {Op::KMB, 1e75, "1.0Z"},
    {Op::KMB, 1e78, "1.0AA"},
    {Op::KMB, 1e81, "1.0AC"},
    {Op::KMB, 1e84, "1.0AB"},
    {Op::KMB, 2e86, "200AB"},
    {Op::KMB, 1e87, "1.0AD"},
    {Op::KMB, 1e126, "1.0AQ"},
    {Op::KMB, 5e128, "500AQ"},
    // Past the last suffix the number is shown unsuffixed, in its shortest form.
    {Op::KMB, 1e129, "1e+129"},
    {Op::KMB, -2.5e130, "-2.5e+130"},
    // No suffix fits either; the invariant culture's names.
    {Op::KMB, std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {Op::KMB, -std::numeric_limits<double>::infinity(), "-Infinity"},

    {Op::Menu, 1234, "1.23K"},
    {Op::Menu, 1500, "1.5K"},
    {Op::Menu, 2000, "2K"},
    {Op::Menu, 12345, "12.34K"},
    {Op::Menu, 999.9, "999"},
    {Op::Menu, -1234, "-1.24K"},
    {Op::Menu, 1e84, "1AB"},
    {Op::Menu, 1e129, "1e+129"},

    {Op::PerSecond, 2.5, "2.5"},
    {Op::PerSecond, 10, "10"},
    {Op::PerSecond, 10.5, "10"},
    {Op::PerSecond, 999.9, "999"},
    {Op::PerSecond, -5.25, "-5.25"},
    {Op::PerSecond, 1500, "1K"},
    {Op::PerSecond, 12345, "12K"},
    {Op::PerSecond, 1e81, "1AC"},
    {Op::PerSecond, 1e130, "1e+130"},
    // Large negative amounts are rounded half away from zero, not cut.
    {Op::PerSecond, -1234, "-1.2K"},
    {Op::PerSecond, -1250, "-1.3K"},
    {Op::PerSecond, -1260, "-1.3K"},
    {Op::PerSecond, -14500, "-15K"},
    {Op::PerSecond, -14499, "-14K"},

    {Op::FloatFloor, 1234, "1200"},
    {Op::FloatFloor, 12345, "12000"},
    {Op::FloatFloor, 999.5, "999"},
    {Op::FloatFloor, -0.5, "-1"},
    {Op::FloatFloor, -1234, "-1300"},
    {Op::FloatFloor, 2.5e6, "2500000"},
    {Op::FloatFloor, 16777216, "16000000"},

    {Op::Floor, 1.239, "1.23", 2},
    {Op::Floor, -1.231, "-1.24", 2},
    {Op::Floor, 1234.5, "1234", 0},
    {Op::Floor, 1299, "1200", -2},
    {Op::Ceil, 1.231, "1.24", 2},
    {Op::Ceil, -1.239, "-1.23", 2},
    {Op::Ceil, 1201, "1300", -2},
};

std::string Text(double value, std::chars_format format) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, result.ptr);
}

std::string Call(Op op, double number, int digits) {
    switch (op) {
        case Op::IntAndKMB:
        case Op::Int:
            return NumberFormatter::IntToKMB(static_cast<int>(number));
        case Op::KMB:
            return NumberFormatter::ToKMB(number);
        case Op::Menu:
            return NumberFormatter::ToMenuKMB(number);
        case Op::PerSecond:
            return NumberFormatter::FormatMoneyPerSeconds(number);
        default:
            break;
    }
    double value = op == Op::FloatFloor ? NumberFormatter::FloatToKMBFloor(static_cast<float>(number))
                   : op == Op::Floor    ? NumberFormatter::Floor(number, digits)
                                        : NumberFormatter::Ceil(number, digits);
    return Text(value, std::chars_format::fixed);
}

constexpr std::string_view kOpNames[] = {"IntToKMB+ToKMB",        "IntToKMB",        "ToKMB", "ToMenuKMB",
                                         "FormatMoneyPerSeconds", "FloatToKMBFloor", "Floor", "Ceil"};

TEST(NumberFormatter, EveryCaseGivesItsText) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(kOpNames[static_cast<int>(c.op)]) + "(" +
                     Text(c.number, std::chars_format::general) + ", " + std::to_string(c.digits) + ")");
        EXPECT_EQ(Call(c.op, c.number, c.digits), c.expected);
        if (c.op == Op::IntAndKMB) {
            EXPECT_EQ(NumberFormatter::ToKMB(c.number), c.expected);
        }
    }
}

}  // namespace
