#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/math/PortableMath.h"

namespace {

using namespace engine;

// How many floats lie between a and b (0 when they are the same float).
std::int64_t UlpsApart(float a, float b) {
    const auto ordered = [](float f) {
        std::int32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return bits < 0 ? static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - bits
                        : static_cast<std::int64_t>(bits);
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// The nearest float to the exact value, through the C library's double functions (which are far more
// exact than a float needs).
float Nearest(double exact) {
    return static_cast<float>(exact);
}

TEST(PortableMath, WithinOneFloatOfTheExactValueOverTheAnglesTheGameUses) {
    std::int64_t worst = 0;
    int off = 0;
    int cases = 0;
    for (float x = -40.0f; x <= 40.0f; x += 0.00123f) {
        const std::int64_t s = UlpsApart(portable::Sin(x), Nearest(std::sin(static_cast<double>(x))));
        const std::int64_t c = UlpsApart(portable::Cos(x), Nearest(std::cos(static_cast<double>(x))));
        worst = std::max({worst, s, c});
        off += (s != 0) + (c != 0);
        cases += 2;
    }
    for (float y = -3.0f; y <= 3.0f; y += 0.0137f) {
        for (float x = -3.0f; x <= 3.0f; x += 0.0291f) {
            const std::int64_t a =
                UlpsApart(portable::Atan2(y, x), Nearest(std::atan2(double{y}, double{x})));
            const std::int64_t h =
                UlpsApart(portable::Hypot(x, y), Nearest(std::hypot(double{x}, double{y})));
            worst = std::max({worst, a, h});
            off += (a != 0) + (h != 0);
            cases += 2;
        }
    }
    EXPECT_LE(worst, 1) << "a result more than one float from the exact value";
    EXPECT_LT(off, cases / 10000 + 1) << off << " of " << cases << " not the nearest float";
}

struct Exact {
    const char* name;
    float got;
    float expected;
};

TEST(PortableMath, SignsQuadrantsAndEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float pi = 3.14159265f;
    const Exact cases[] = {
        {"sin 0", portable::Sin(0.0f), 0.0f},
        {"cos 0", portable::Cos(0.0f), 1.0f},
        {"sin pi/2", portable::Sin(pi / 2), 1.0f},
        {"cos pi", portable::Cos(pi), -1.0f},
        {"sin -pi/2", portable::Sin(-pi / 2), -1.0f},
        {"atan2 of +0, +0", portable::Atan2(0.0f, 0.0f), 0.0f},
        {"atan2 of +0, -0", portable::Atan2(0.0f, -0.0f), pi},
        {"atan2 of -0, -0", portable::Atan2(-0.0f, -0.0f), -pi},
        {"atan2 of 1, 0", portable::Atan2(1.0f, 0.0f), pi / 2},
        {"atan2 of -1, 0", portable::Atan2(-1.0f, 0.0f), -pi / 2},
        {"atan2 of 1, -1", portable::Atan2(1.0f, -1.0f), 3 * pi / 4},
        {"atan2 of -1, -1", portable::Atan2(-1.0f, -1.0f), -3 * pi / 4},
        {"atan2 of 1, inf", portable::Atan2(1.0f, inf), 0.0f},
        {"hypot 3, 4", portable::Hypot(3.0f, -4.0f), 5.0f},
    };
    for (const Exact& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_TRUE(std::signbit(portable::Sin(-0.0f))) << "sin -0 keeps its sign";
    EXPECT_TRUE(std::signbit(portable::Atan2(-0.0f, 1.0f))) << "atan2 -0 keeps its sign";
    EXPECT_TRUE(std::isnan(portable::Sin(inf)));
    EXPECT_TRUE(std::isnan(portable::Cos(nan)));
    EXPECT_TRUE(std::isnan(portable::Atan2(nan, 1.0f)));
}

}  // namespace
