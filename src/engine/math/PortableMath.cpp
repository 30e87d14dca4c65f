#include "engine/math/PortableMath.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine::portable {

namespace {

// A float's exact bits, by copy (the browser build's library has no std::bit_cast).
std::uint32_t BitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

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

// atan2 in double, for finite arguments not both zero.
double Atan2Double(double y, double x) {
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    double angle = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
    if (std::signbit(x)) angle = kPi - angle;
    return std::copysign(angle, y);
}

constexpr double kLn2 = 0.69314718055994530942;
// ln 2 in two parts: the first has 32 bits, so k * kLn2High is exact for the k a float's range needs.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;

// 1/n!, and 1/n, for the series below: rounded once, at compile time.
constexpr auto kInverseFactorials = [] {
    std::array<double, 18> c{};
    double factorial = 1.0;  // exact in double up to 22!
    for (int n = 0; n < 18; ++n) {
        if (n > 0) factorial *= n;
        c[n] = 1.0 / factorial;
    }
    return c;
}();
constexpr auto kInverses = [] {
    std::array<double, 32> c{};
    for (int n = 1; n < 32; ++n) c[n] = 1.0 / n;
    return c;
}();

// floor(v), by a cast where v fits in an integer (the usual case; the same value, without a call).
double Floor(double v) {
    if (!(std::fabs(v) < 1.0e15)) return std::floor(v);
    const double t = static_cast<double>(static_cast<long long>(v));
    return t > v ? t - 1.0 : t;
}

// e^x for |x| below about 700: x = k ln 2 + r with |r| <= ln 2 / 2, the series for e^r to terms below
// 1e-19, and the power of two put in exactly.
double ExpDouble(double x) {
    const double k = Floor(x / kLn2 + 0.5);
    const double r = (x - k * kLn2High) - k * kLn2Low;
    double p = kInverseFactorials[17];
    for (int n = 16; n >= 0; --n) p = p * r + kInverseFactorials[n];
    return std::ldexp(p, static_cast<int>(k));
}

// ln x for finite x > 0: x = m 2^e with m in [sqrt(1/2), sqrt 2), ln m = 2 atanh((m - 1) / (m + 1)) by its
// series to terms below 1e-19.
double LogDouble(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // exact; m in [1/2, 1)
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double p = 0.0;
    for (int n = 25; n >= 3; n -= 2) p = kInverses[n] + s2 * p;
    const double logM = 2.0 * (s + s * s2 * p);
    return (e * kLn2High + logM) + e * kLn2Low;
}

// The float nearest a double result, infinity past the largest float (a cast there is undefined).
float ToFloat(double d) {
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return static_cast<float>(std::copysign(HUGE_VAL, d));
    return static_cast<float>(d);
}

bool IsOddInteger(float y) {
    return std::fabs(y) < 16777216.0f && std::fmod(y, 2.0f) != 0.0f && std::floor(y) == y;
}

}  // namespace

namespace {

// The sine and cosine of the last angle asked for. Callers ask for both of one angle in turn (a rotation
// about an axis, a body's turn in Bullet's step): the second is a lookup. SinCos gives the same bits as Sin
// and Cos, and the angle is matched by its bits, so a kept answer is the one a fresh call would give.
struct LastAngle {
    std::uint32_t bits = 0;  // +0, whose sine and cosine these are
    float sine = 0.0f;
    float cosine = 1.0f;
};
LastAngle lastAngle;

const LastAngle& SinAndCos(float radians) {
    const auto bits = BitsOf(radians);
    if (bits != lastAngle.bits) {
        SinCos(radians, lastAngle.sine, lastAngle.cosine);
        lastAngle.bits = bits;
    }
    return lastAngle;
}

}  // namespace

float Sin(float radians) {
    return SinAndCos(radians).sine;
}

float Cos(float radians) {
    return SinAndCos(radians).cosine;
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

float Tan(float radians) {
    if (!std::isfinite(radians)) return radians - radians;  // NaN
    const Reduced reduced = Reduce(radians);
    const double r = reduced.r;
    // tan r, or -cot r an odd number of quarter turns on.
    const bool odd = reduced.quarter % 2 != 0;
    return static_cast<float>(odd ? -CosNear(r) / SinNear(r) : SinNear(r) / CosNear(r));
}

float Atan(float x) {
    return Atan2(x, 1.0f);
}

float Asin(float x) {
    if (std::isnan(x) || std::fabs(x) > 1.0f) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return x;  // keeps the sign of a zero
    const double d = x;
    // 1 - d and 1 + d are exact in double for a float d, and so is their product.
    return static_cast<float>(Atan2Double(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float Acos(float x) {
    if (std::isnan(x) || std::fabs(x) > 1.0f) return std::numeric_limits<float>::quiet_NaN();
    const double d = x;
    return static_cast<float>(Atan2Double(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float Exp(float x) {
    if (std::isnan(x)) return x;
    if (x > 89.0f) return std::numeric_limits<float>::infinity();
    if (x < -104.0f) return 0.0f;
    return ToFloat(ExpDouble(x));
}

float Log(float x) {
    if (std::isnan(x) || x < 0.0f) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return -std::numeric_limits<float>::infinity();
    if (std::isinf(x)) return x;
    return static_cast<float>(LogDouble(x));
}

namespace {

float PowOnce(float x, float y) {
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool negative = std::signbit(x) && IsOddInteger(y);
    const float ax = std::fabs(x);
    if (std::signbit(x) && x != 0.0f && !std::isinf(x) && std::floor(y) != y) {
        return std::numeric_limits<float>::quiet_NaN();  // a negative number to a fraction
    }
    if (std::isinf(y)) {
        if (ax == 1.0f) return 1.0f;
        return (ax > 1.0f) == (y > 0.0f) ? std::numeric_limits<float>::infinity() : 0.0f;
    }
    float magnitude = 0.0f;
    if (ax == 0.0f || std::isinf(ax)) {
        magnitude = (ax == 0.0f) == (y < 0.0f) ? std::numeric_limits<float>::infinity() : 0.0f;
    } else {
        // |y ln x| stays below about 200 for a result in float's range: the double error, a few units in
        // 1e-16 of it, is far below a float's last bit.
        const double power = static_cast<double>(y) * LogDouble(ax);
        if (power > 89.0) {
            magnitude = std::numeric_limits<float>::infinity();
        } else if (power < -104.0) {
            magnitude = 0.0f;
        } else {
            magnitude = ToFloat(ExpDouble(power));
        }
    }
    return negative ? -magnitude : magnitude;
}

// The last few powers asked for, matched by their arguments' bits. Bullet damps every body each step by
// the same two powers (its linear and its angular damping over the step).
struct KeptPower {
    std::uint64_t arguments = 0;  // 1 to the power +0
    float value = 1.0f;
};
std::array<KeptPower, 4> keptPowers{};
std::size_t nextKeptPower = 0;

}  // namespace

float Pow(float x, float y) {
    const std::uint64_t arguments = (std::uint64_t{BitsOf(x)} << 32U) | BitsOf(y);
    for (const KeptPower& kept : keptPowers)
        if (kept.arguments == arguments) return kept.value;
    KeptPower& slot = keptPowers[nextKeptPower];
    nextKeptPower = (nextKeptPower + 1) % keptPowers.size();
    slot = {arguments, PowOnce(x, y)};
    return slot.value;
}

float Hypot(float x, float y) {
    // A float's square is exact in double, the sum is rounded once and the root is correctly rounded.
    const double dx = x;
    const double dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace engine::portable
