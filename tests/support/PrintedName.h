#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names each case of a parameterised suite after its parameter as the test log prints it (its PrintTo), so
// that the log says "Reach/OnlyPiecesCloserThanThreeAreFound/distance_3_found" rather than ".../2": "0.5625"
// becomes "0_5625", "-5" "Minus5", "(720, 1280)" "720_1280". The fourth argument of INSTANTIATE_TEST_SUITE_P.
struct PrintedName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& info) const {
        return Identifier(::testing::PrintToString(info.param));
    }

    // Letters and digits kept, a minus before a digit spelled out, every other run of characters one '_'.
    static std::string Identifier(const std::string& text) {
        std::string name;
        bool gap = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool digitNext =
                i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
            if (std::isalnum(c)) {
                if (gap && !name.empty()) name += '_';
                name += static_cast<char>(c);
                gap = false;
            } else if (c == '-' && digitNext) {
                if (!name.empty()) name += '_';
                name += "Minus";
                gap = false;
            } else {
                gap = true;
            }
        }
        return name.empty() ? "Empty" : name;
    }
};
