#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// A rotation. Angles are in degrees and turn clockwise when looking along the axis (left-handed frame),
// so Euler(0, 90, 0) turns forward into right and Euler(90, 0, 0) tips forward down.
// Functions that build a rotation from angles or directions are static; those that take rotations are free
// functions next to the struct.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;  // default-constructed means "no rotation", never the meaningless zero quaternion

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Applied about z first, then x, then y: q = qy * qx * qz.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Identity for a zero axis; the axis need not be normalised.
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    // Turns forward onto the given direction, keeping the local up as close to `up` as possible. Identity for
    // a zero direction; when the direction is parallel to `up`, the smallest turn from forward is used.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());

    // Euler angles (z-x-y order) that rebuild this rotation, each in [0, 360). At x = 90 or 270 the z
    // angle is folded into y and reported as 0.
    Vector3 EulerAngles() const;

    friend constexpr bool operator==(Quaternion, Quaternion) = default;
};

// Rotation b, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by a unit quaternion.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Cross(u, v);
    return v + q.w * t + Cross(u, t);
}

constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// The conjugate: the inverse of a unit quaternion, which is all we ever store.
constexpr Quaternion Inverse(Quaternion q) {
    return {-q.x, -q.y, -q.z, q.w};
}
// Identity when q is zero.
Quaternion Normalize(Quaternion q);
// Degrees between two rotations; 0 for q and -q, which are the same rotation.
float Angle(Quaternion a, Quaternion b);
// Shortest-path spherical interpolation; Slerp clamps t to [0,1].
Quaternion Slerp(Quaternion a, Quaternion b, float t);
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
// Turns from `from` towards `to` by at most maxDegreesDelta, returning `to` itself once it is within reach.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
// Equal as rotations, within the given angle.
inline bool ApproxEqual(Quaternion a, Quaternion b, float degrees = 1e-3f) {
    return Angle(a, b) <= degrees;
}

}  // namespace engine
