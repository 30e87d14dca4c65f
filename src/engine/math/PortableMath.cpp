#include "engine/math/PortableMath.h"

#include <cmath>

namespace engine::portable {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kTwoOverPi = 0.63661977236758134308;
// pi/2 in two parts: the first has 33 bits, so k * kHalfPiHigh is exact for the k a float argument needs.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// Taylor series on [-pi/4, pi/4], to terms below 1e-19.
double SinNear(double r) {
    if (r == 0.0) return r;  // keeps the sign of a zero
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;
    p = p * r2 + 1.0 / 6227020800.0;
    p = p * r2 - 1.0 / 39916800.0;
    p = p * r2 + 1.0 / 362880.0;
    p = p * r2 - 1.0 / 5040.0;
    p = p * r2 + 1.0 / 120.0;
    p = p * r2 - 1.0 / 6.0;
    return r + r * r2 * p;
}

double CosNear(double r) {
    const double r2 = r * r;
    double p = 1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 - 1.0 / 20922789888000.0;
    p = p * r2 + 1.0 / 87178291200.0;
    p = p * r2 - 1.0 / 479001600.0;
    p = p * r2 + 1.0 / 3628800.0;
    p = p * r2 - 1.0 / 40320.0;
    p = p * r2 + 1.0 / 720.0;
    p = p * r2 - 1.0 / 24.0;
    p = p * r2 + 0.5;
    return 1.0 - r2 * p;
}

// x as quarter turns (k) and what is left of it (r), on [-pi/4, pi/4].
struct Reduced {
    double r;
    long long quarter;  // k modulo 4, of k's sign
};

Reduced Reduce(float x) {
    const double d = x;
    const double turns = d * kTwoOverPi + 0.5;
    // Rounded down as an integer while the turns are one (exact, and no call: the circuit's angle is
    // turned every frame), by floor and fmod past that. k is exact in double; its last two bits pick the
    // quadrant.
    constexpr double kExactInteger = 9007199254740992.0;  // 2^53
    if (std::fabs(turns) < kExactInteger) {
        long long whole = static_cast<long long>(turns);
        if (static_cast<double>(whole) > turns) --whole;
        const auto k = static_cast<double>(whole);
        return {(d - k * kHalfPiHigh) - k * kHalfPiLow, whole % 4};
    }
    const double k = std::floor(turns);
    return {(d - k * kHalfPiHigh) - k * kHalfPiLow, static_cast<long long>(std::fmod(k, 4.0))};
}

// sin (quadrant 0) or cos (quadrant 1) of x, by the quarter turns it holds and what is left.
float SinOrCos(float x, int quadrant) {
    if (!std::isfinite(x)) return x - x;  // NaN
    const Reduced reduced = Reduce(x);
    const double r = reduced.r;
    const long long turns = reduced.quarter + quadrant;
    switch (((turns % 4) + 4) % 4) {
        case 0:
            return static_cast<float>(SinNear(r));
        case 1:
            return static_cast<float>(CosNear(r));
        case 2:
            return static_cast<float>(-SinNear(r));
        default:
            return static_cast<float>(-CosNear(r));
    }
}

// atan on [0, 1]: past tan(pi/12) by the identity atan a = pi/6 + atan((a sqrt 3 - 1) / (a + sqrt 3)),
// then the series on [-0.268, 0.268], to terms below 1e-18.
double AtanUnit(double a) {
    constexpr double kSqrt3 = 1.73205080756887729353;
    constexpr double kTanPiOver12 = 0.26794919243112270647;
    double offset = 0.0;
    if (a > kTanPiOver12) {
        a = (a * kSqrt3 - 1.0) / (a + kSqrt3);
        offset = kPi / 6.0;
    }
    const double a2 = a * a;
    double p = 0.0;
    for (int n = 31; n >= 3; n -= 2) p = (n % 4 == 1 ? 1.0 : -1.0) / n + a2 * p;
    return offset + a + a * a2 * p;
}

}  // namespace

float Sin(float radians) {
    return SinOrCos(radians, 0);
}

float Cos(float radians) {
    return SinOrCos(radians, 1);
}

void SinCos(float radians, float& sine, float& cosine) {
    if (!std::isfinite(radians)) {
        sine = cosine = radians - radians;  // NaN
        return;
    }
    const Reduced reduced = Reduce(radians);
    const double s = SinNear(reduced.r);
    const double c = CosNear(reduced.r);
    switch (((reduced.quarter % 4) + 4) % 4) {
        case 0:
            sine = static_cast<float>(s);
            cosine = static_cast<float>(c);
            return;
        case 1:
            sine = static_cast<float>(c);
            cosine = static_cast<float>(-s);
            return;
        case 2:
            sine = static_cast<float>(-s);
            cosine = static_cast<float>(-c);
            return;
        default:
            sine = static_cast<float>(-c);
            cosine = static_cast<float>(s);
            return;
    }
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(static_cast<double>(x));
    const double ay = std::fabs(static_cast<double>(y));
    double angle = 0.0;
    if (ax == 0.0 && ay == 0.0) {
        angle = 0.0;
    } else if (std::isinf(ax) || std::isinf(ay)) {
        angle = std::isinf(ax) ? (std::isinf(ay) ? kPi / 4.0 : 0.0) : kHalfPi;
    } else if (ay <= ax) {
        angle = AtanUnit(ay / ax);
    } else {
        angle = kHalfPi - AtanUnit(ax / ay);
    }
    if (std::signbit(x)) angle = kPi - angle;
    return static_cast<float>(std::copysign(angle, static_cast<double>(y)));
}

float Hypot(float x, float y) {
    // A float's square is exact in double, the sum is rounded once and the root is correctly rounded.
    const double dx = x;
    const double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace engine::portable
