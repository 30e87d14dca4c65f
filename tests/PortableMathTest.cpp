/*
 * Compares the portable math functions with the C library's double results rounded to float.
 * Sweeps over ranges of arguments measure the distance in floats and apply two limits: no result
 * may be more than one float off, and only a small share may miss the nearest float at all. A
 * table then pins exact answers at edges such as signed zeros, infinities and overflow, with
 * separate checks for NaN and for the sign of zero, which plain equality cannot see.
 */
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
    // Turns the bits of a float into an integer that grows with its value, so a difference counts
    // the floats between. Negative floats have the sign bit set and their bits grow away from
    // zero, so they are mirrored: -0 has the lowest int as bits and maps to 0, like +0, and the
    // next float below maps to -1. The 64-bit result keeps the subtraction from overflowing. Since
    // both zeros map to 0, this distance never shows a wrong sign of zero.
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
        // Each comparison adds 0 or 1, so this counts results that miss the nearest float, however
        // far they miss.
        off += (s != 0) + (c != 0);
        cases += 2;
    }
    // The grid covers all four quadrants, because atan2 picks its result by the signs of both
    // arguments.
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
    // Roughly 311,000 results are compared, which lets about 31 miss the nearest float. The added
    // 1 keeps the limit above zero if the sweep is made small.
    EXPECT_LT(off, cases / 10000 + 1) << off << " of " << cases << " not the nearest float";
}

// Bullet's steps call these through engine/physics/BulletLibm.h: over the ranges its joints, damping and
// turns give them, each within one float of the exact value and nearly always the nearest.
TEST(PortableMath, InversesAndPowersWithinOneFloatOfTheExactValue) {
    // One row per function of one argument. The exact side is a lambda because the std functions
    // are overloaded; a lambda without captures converts to a plain function pointer and calls the
    // double version.
    struct Function {
        const char* name;
        float (*portable)(float);
        double (*exact)(double);
        float from;
        float to;
        float step;
    };
    // Each range stays where the result is finite: log starts above zero, asin and acos stop at 1,
    // and exp stops at 88, as e^88 is about 1.7e38 and still fits a float. At -100 exp is about
    // 4e-44, so the sweep also reaches the subnormal floats.
    const Function functions[] = {
        {"tan", portable::Tan, [](double x) { return std::tan(x); }, -20.0f, 20.0f, 0.00117f},
        {"atan", portable::Atan, [](double x) { return std::atan(x); }, -50.0f, 50.0f, 0.00731f},
        {"asin", portable::Asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f, 0.0000913f},
        {"acos", portable::Acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f, 0.0000913f},
        {"exp", portable::Exp, [](double x) { return std::exp(x); }, -100.0f, 88.0f, 0.00917f},
        {"log", portable::Log, [](double x) { return std::log(x); }, 1e-6f, 1000.0f, 0.0473f},
    };
    for (const Function& f : functions) {
        std::int64_t worst = 0;
        int off = 0;
        int cases = 0;
        // The step is added in float, so the samples drift off even multiples; the test against
        // the upper end still keeps x inside the domain.
        for (float x = f.from; x <= f.to; x += f.step) {
            const std::int64_t d = UlpsApart(f.portable(x), Nearest(f.exact(x)));
            worst = std::max(worst, d);
            off += d != 0;
            ++cases;
        }
        EXPECT_LE(worst, 1) << f.name << ": a result more than one float from the exact value";
        // One miss in a thousand is allowed here, ten times the share in the sine and cosine test.
        // For tan, about 34,000 samples allow 34 misses.
        EXPECT_LT(off, cases / 1000 + 1)
            << f.name << ": " << off << " of " << cases << " not the nearest float";
    }
    std::int64_t worst = 0;
    int off = 0;
    int cases = 0;
    // The bases are positive and the powers go to 12 either way, so the extremes are about 1e-36
    // and 1e36, both within the range of a normal float and never NaN.
    for (float x = 0.001f; x <= 4.0f; x += 0.0317f) {
        for (float y = -12.0f; y <= 12.0f; y += 0.0419f) {
            const std::int64_t d = UlpsApart(portable::Pow(x, y), Nearest(std::pow(double{x}, double{y})));
            worst = std::max(worst, d);
            off += d != 0;
            ++cases;
        }
    }
    EXPECT_LE(worst, 1) << "pow: a result more than one float from the exact value";
    EXPECT_LT(off, cases / 1000 + 1) << "pow: " << off << " of " << cases << " not the nearest float";
}

// One row of the edge table: the result is computed when the table is built and must equal the
// expected value exactly.
struct Exact {
    const char* name;
    float got;
    float expected;
};

TEST(PortableMath, SignsQuadrantsAndEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // This is the float nearest to pi, not pi itself. Cosine there still rounds to exactly -1, but
    // sine would be about -8.7e-8 and not 0, so an exact row for it would need that value.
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
        {"asin 1", portable::Asin(1.0f), pi / 2},
        {"asin -1", portable::Asin(-1.0f), -pi / 2},
        {"acos 1", portable::Acos(1.0f), 0.0f},
        {"acos -1", portable::Acos(-1.0f), pi},
        {"acos 0", portable::Acos(0.0f), pi / 2},
        {"atan inf", portable::Atan(inf), pi / 2},
        {"tan 0", portable::Tan(0.0f), 0.0f},
        {"exp 0", portable::Exp(0.0f), 1.0f},
        {"exp 1", portable::Exp(1.0f), 2.71828183f},
        {"exp of a large number", portable::Exp(100.0f), inf},
        {"exp of a very negative number", portable::Exp(-200.0f), 0.0f},
        {"log 1", portable::Log(1.0f), 0.0f},
        {"log 0", portable::Log(0.0f), -inf},
        {"log inf", portable::Log(inf), inf},
        {"pow 2, 10", portable::Pow(2.0f, 10.0f), 1024.0f},
        {"pow 0.5, -2", portable::Pow(0.5f, -2.0f), 4.0f},
        {"pow 9, 0.5", portable::Pow(9.0f, 0.5f), 3.0f},
        {"pow -2, 3", portable::Pow(-2.0f, 3.0f), -8.0f},
        {"pow -2, 2", portable::Pow(-2.0f, 2.0f), 4.0f},
        {"pow of anything to 0", portable::Pow(nan, 0.0f), 1.0f},
        {"pow 1 to anything", portable::Pow(1.0f, nan), 1.0f},
        {"pow 0, 2", portable::Pow(0.0f, 2.0f), 0.0f},
        {"pow 0, -1", portable::Pow(0.0f, -1.0f), inf},
        {"pow -0, -1", portable::Pow(-0.0f, -1.0f), -inf},
        {"pow 2, inf", portable::Pow(2.0f, inf), inf},
        {"pow 0.5, inf", portable::Pow(0.5f, inf), 0.0f},
        {"pow -1, inf", portable::Pow(-1.0f, inf), 1.0f},
        {"pow inf, -1", portable::Pow(inf, -1.0f), 0.0f},
        {"pow -inf, 3", portable::Pow(-inf, 3.0f), -inf},
        {"pow of an overflow", portable::Pow(10.0f, 50.0f), inf},
        {"pow of an underflow", portable::Pow(10.0f, -50.0f), 0.0f},
    };
    // Equality treats -0 as +0 and NaN as unequal to itself, so those answers are checked below
    // with signbit and isnan.
    for (const Exact& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_TRUE(std::signbit(portable::Sin(-0.0f))) << "sin -0 keeps its sign";
    EXPECT_TRUE(std::signbit(portable::Atan2(-0.0f, 1.0f))) << "atan2 -0 keeps its sign";
    EXPECT_TRUE(std::isnan(portable::Sin(inf)));
    EXPECT_TRUE(std::isnan(portable::Cos(nan)));
    EXPECT_TRUE(std::isnan(portable::Atan2(nan, 1.0f)));
    EXPECT_TRUE(std::signbit(portable::Asin(-0.0f))) << "asin -0 keeps its sign";
    EXPECT_TRUE(std::isnan(portable::Asin(1.5f)));
    EXPECT_TRUE(std::isnan(portable::Acos(-1.5f)));
    EXPECT_TRUE(std::isnan(portable::Log(-1.0f)));
    EXPECT_TRUE(std::isnan(portable::Pow(-2.0f, 0.5f))) << "a negative number to a fraction";
    EXPECT_TRUE(std::isnan(portable::Tan(inf)));
    EXPECT_TRUE(std::isnan(portable::Exp(nan)));
}

}  // namespace
