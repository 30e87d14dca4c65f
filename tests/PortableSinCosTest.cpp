#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/math/PortableMath.h"

// The circuit takes sine and cosine in one call: the same bits as Sin and Cos one by one, in every quadrant,
// for angles past the quarter turns an int holds, and for what is not a number.
TEST(PortableSinCos, GivesTheBitsOfSinAndCos) {
    const float special[] = {0.0f,
                             -0.0f,
                             0.785398f,
                             1.570796f,
                             3.141593f,
                             -2.356194f,
                             9.550239f,
                             359.9999f,
                             1e7f,
                             -1e7f,
                             3e9f,
                             1e30f,
                             -3e38f,
                             1e-30f,
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    auto check = [](float a) {
        float sine = 0;
        float cosine = 0;
        engine::portable::SinCos(a, sine, cosine);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(sine), std::bit_cast<std::uint32_t>(engine::portable::Sin(a)))
            << "sin " << a;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(cosine),
                  std::bit_cast<std::uint32_t>(engine::portable::Cos(a)))
            << "cos " << a;
    };
    for (const float a : special) check(a);
    for (float a = -400.0f; a < 400.0f; a += 0.0137f) check(a);
}

// Sin, Cos and Pow keep their last answers: an answer never depends on what was asked before it, down to the
// sign of a zero (-0 equals +0 as a number, not as an argument).
TEST(PortableSinCos, AnAnswerDoesNotDependOnTheCallsBeforeIt) {
    using engine::portable::Cos;
    using engine::portable::Pow;
    using engine::portable::Sin;
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y;
    };
    const Case cases[] = {{0.0f, -1.0f},    {-0.0f, -1.0f},  {-0.0f, 3.0f}, {0.0f, 3.0f},
                          {0.98f, 0.0166f}, {0.9f, 0.0166f}, {2.0f, 0.5f},  {-2.0f, 3.0f},
                          {0.0f, 0.0f},     {-0.0f, -0.0f},  {1.0f, inf},   {-8.0f, 1.0f / 3.0f}};
    std::vector<std::uint32_t> sines, cosines, powers;
    for (const Case& c : cases) {
        sines.push_back(bits(Sin(c.x)));
        cosines.push_back(bits(Cos(c.x)));
        powers.push_back(bits(Pow(c.x, c.y)));
    }
    EXPECT_EQ(bits(Sin(-0.0f)), bits(-0.0f));
    EXPECT_EQ(Pow(-0.0f, -1.0f), -inf);
    EXPECT_EQ(Pow(0.0f, -1.0f), inf);
    // The same questions backwards, each asked twice, and cosine before sine.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = std::size(cases); i-- > 0;) {
            const Case& c = cases[i];
            EXPECT_EQ(bits(Cos(c.x)), cosines[i]) << "cos " << c.x;
            EXPECT_EQ(bits(Sin(c.x)), sines[i]) << "sin " << c.x;
            EXPECT_EQ(bits(Pow(c.x, c.y)), powers[i]) << c.x << " to the " << c.y;
            EXPECT_EQ(bits(Pow(c.x, c.y)), powers[i]) << c.x << " to the " << c.y << ", again";
        }
    }
}
