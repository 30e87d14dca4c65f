/*
 * Formats numbers into the caller's buffer and returns a view of just the characters used. The
 * view has no terminator to rely on and holds good until the buffer is written again or goes away.
 */
#include "economy/LabelText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string_view WriteCount(LabelBuffer& buffer, int value) {
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// Two ints take at most 11 characters each, so with the slash 23 of the 48 are used.
std::string_view WriteFraction(LabelBuffer& buffer, int current, int limit) {
    char* end = buffer.data() + buffer.size();
    char* p = std::to_chars(buffer.data(), end, current).ptr;
    *p++ = '/';
    p = std::to_chars(p, end, limit).ptr;
    return {buffer.data(), static_cast<std::size_t>(p - buffer.data())};
}

std::string_view WriteIncome(LabelBuffer& buffer, float value) {
    buffer[0] = '+';
    // Two decimals keep the table's fractions (1.5, 2.2) and hide float noise (2.2 * 3 = 6.6000004).
    const double shown = std::isfinite(value) ? static_cast<double>(value) : 0.0;
    // Leaves room for the '+' in front and the '$' behind; the clamp below keeps to the same 45
    // characters.
    int length = std::snprintf(buffer.data() + 1, buffer.size() - 2, "%.2f", shown);
    if (length < 0 || length > static_cast<int>(buffer.size()) - 3)
        length = static_cast<int>(buffer.size()) - 3;
    // The decimal point stops the stripping: "1.50" becomes "1.5", while "100.00" becomes "100."
    // and then "100", keeping its own zeros.
    char* end = buffer.data() + 1 + length;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    *end++ = '$';
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}
