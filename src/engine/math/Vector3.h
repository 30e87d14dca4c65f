/*
 * Float arithmetic for three-component vectors, with the same shape as the two-component one, plus
 * a cross product, a smoothed follow and conversions between the two. Whatever needs a length goes
 * through SqrMagnitude. The functions keep no state of their own: SmoothDamp carries its speed
 * from call to call in the velocity that the caller passes by reference.
 */
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

// y is up, z is forward, x is right: a left-handed frame.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Lengths below 1e-5 give exactly zero instead of a division by almost nothing, so callers
    // must be ready for a zero direction.
    Vector3 Normalized() const {
        const float mag = Magnitude();
        return mag < 1e-5f ? zero() : Vector3{x / mag, y / mag, z / mag};
    }

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Exact per component: code that uses it to detect a change sees even the smallest one.
    friend constexpr bool operator==(Vector3, Vector3) = default;
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vector3 operator*(Vector3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}
constexpr Vector3 operator/(Vector3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}

constexpr float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The usual formula; in this left-handed frame Cross(right, up) is forward.
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vector3 a, Vector3 b) {
    return (a - b).Magnitude();
}
constexpr Vector3 Scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

inline Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 to = target - current;
    const float sqrDist = to.SqrMagnitude();
    // Snaps to the target when it is within reach, comparing squares to save a root. The sign test
    // stops a negative delta, whose square is positive, from counting as reach; the zero test
    // guards the division below.
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + to * (maxDistanceDelta / std::sqrt(sqrDist));
}

// Vector form of the scalar SmoothDamp. The change is clamped by length, not per axis, so a diagonal move
// is no faster than a straight one.
inline Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                          float maxSpeed, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x), cheap and never above 1 for x of zero or more. With
    // smoothTime 0.5 and deltaTime 0.02, omega is 4, x is 0.08 and decay about 0.923.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vector3 originalTarget = target;
    // The furthest the follow may lag: maxSpeed 10 with smoothTime 0.5 limits the change to 5.
    const float maxChange = maxSpeed * smoothTime;
    Vector3 change = current - target;
    const float sqrChange = change.SqrMagnitude();
    if (sqrChange > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrChange));
    // The target is pulled in to match the shortened change, so target + change is still current.
    // With deltaTime zero, decay is 1 and temp is zero, so the output is current and the velocity
    // stays.
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;
    // A positive dot product means that the output lies beyond the real target as seen from
    // current. It then stops there with no speed, or the next call would carry it on past. The
    // unshortened target is needed for this test.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = Vector3::zero();
    }
    return output;
}

// Drops z, so a round trip through Vector2 comes back with z at zero.
constexpr Vector2 ToVector2(Vector3 v) {
    return {v.x, v.y};
}
constexpr Vector3 ToVector3(Vector2 v) {
    return {v.x, v.y, 0.0f};
}

}  // namespace engine
