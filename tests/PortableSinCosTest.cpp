#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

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
