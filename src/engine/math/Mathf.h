#pragma once

#include <limits>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
// The smallest positive float, as the engines we port gameplay code from define it; not a tolerance.
// Use Approximately for comparisons.
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
constexpr int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

// Where v sits between a and b, clamped to [0,1]; 0 when the range is empty.
constexpr float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}

constexpr float MoveTowards(float current, float target, float maxDelta) {
    float diff = target - current;
    if ((diff < 0 ? -diff : diff) <= maxDelta) return target;
    return current + (diff > 0 ? maxDelta : -maxDelta);
}

// Critically damped spring towards target; velocity carries over between calls. Uses the usual cheap
// approximation of exp so results match the engines our tuning numbers came from.
constexpr float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                           float deltaTime) {
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never step past the real target: the spring would come back, but the player sees a wobble.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

// Equal up to float rounding: relative for large values, a few ulps of the smallest float near zero.
constexpr bool Approximately(float a, float b) {
    const float diff = b > a ? b - a : a - b;
    const float absA = a < 0 ? -a : a;
    const float absB = b < 0 ? -b : b;
    const float relative = 1e-6f * (absA > absB ? absA : absB);
    const float floor = kEpsilon * 8.0f;
    return diff < (relative > floor ? relative : floor);
}

}  // namespace engine
