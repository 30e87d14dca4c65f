#include "engine/math/Quaternion.h"
#include "engine/math/PortableMath.h"

#include <cmath>

namespace engine {

namespace {

Quaternion Scaled(Quaternion q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
Quaternion Add(Quaternion a, Quaternion b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

float WrapDegrees(float radians) {
    float d = std::fmod(radians * kRad2Deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;  // a tiny negative angle rounds up to exactly 360
    return d == 0.0f ? 0.0f : d;   // no -0
}

// The smallest turn taking forward onto unit direction f.
Quaternion FromForward(Vector3 f) {
    const float d = f.z;                                     // Dot(forward, f)
    if (d < -1.0f + 1e-6f) return {0.0f, 1.0f, 0.0f, 0.0f};  // straight back: half a turn about up
    const Vector3 axis = Cross(Vector3::forward(), f);
    return Normalize({axis.x, axis.y, axis.z, 1.0f + d});
}

// Rotation whose columns are the given orthonormal right, up and forward.
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    const float trace = r.x + u.y + f.z;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return Normalize(q);
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    const float hx = x * kDeg2Rad * 0.5f;
    const float hy = y * kDeg2Rad * 0.5f;
    const float hz = z * kDeg2Rad * 0.5f;
    const Quaternion qx{portable::Sin(hx), 0.0f, 0.0f, portable::Cos(hx)};
    const Quaternion qy{0.0f, portable::Sin(hy), 0.0f, portable::Cos(hy)};
    const Quaternion qz{0.0f, 0.0f, portable::Sin(hz), portable::Cos(hz)};
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const Vector3 n = axis.Normalized();
    if (n == Vector3::zero()) return identity();
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = portable::Sin(half);
    return {n.x * s, n.y * s, n.z * s, portable::Cos(half)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.Normalized();
    if (f == Vector3::zero()) return identity();
    const Vector3 r = Cross(up.Normalized(), f).Normalized();
    if (r == Vector3::zero()) return FromForward(f);  // up says nothing about roll here
    return FromBasis(r, Cross(f, r), f);
}

Vector3 Quaternion::EulerAngles() const {
    const Quaternion q = Normalize(*this);
    // The rotation matrix entries the z-x-y decomposition needs (mRC: row R, column C).
    const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float m02 = 2.0f * (q.x * q.z + q.y * q.w);
    const float m10 = 2.0f * (q.x * q.y + q.z * q.w);
    const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float m12 = 2.0f * (q.y * q.z - q.x * q.w);
    const float m20 = 2.0f * (q.x * q.z - q.y * q.w);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float cosX = portable::Hypot(m10, m11);
    float ex, ey, ez;
    if (cosX > 1e-4f) {
        // atan2 rather than asin keeps the pitch accurate near straight up or down.
        ex = portable::Atan2(-m12, cosX);
        ey = portable::Atan2(m02, m22);
        ez = portable::Atan2(m10, m11);
    } else {
        // Gimbal lock: only y - z (or y + z) is defined, so put it all in y.
        ex = m12 < 0.0f ? kPi * 0.5f : -kPi * 0.5f;
        ey = portable::Atan2(-m20, m00);
        ez = 0.0f;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Normalize(Quaternion q) {
    const float mag = std::sqrt(Dot(q, q));
    if (!(mag > 0.0f)) return Quaternion::identity();
    return Scaled(q, 1.0f / mag);
}

float Angle(Quaternion a, Quaternion b) {
    // Half the angle of the relative rotation; atan2 stays accurate for tiny angles where acos does not.
    const Quaternion r = Inverse(a) * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * portable::Atan2(s, std::fabs(r.w)) * kRad2Deg;
}

Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    a = Normalize(a);
    b = Normalize(b);
    float d = Dot(a, b);
    if (d < 0.0f) {  // q and -q are one rotation; take the nearer one
        b = Scaled(b, -1.0f);
        d = -d;
    }
    // Part of b perpendicular to a: together with a it spans the great circle we move along.
    const Quaternion perp = Add(b, Scaled(a, -d));
    const float s = std::sqrt(Dot(perp, perp));
    if (s < 1e-6f) return Normalize(Add(a, Scaled(Add(b, Scaled(a, -1.0f)), t)));
    const float theta = portable::Atan2(s, d) * t;
    return Normalize(Add(Scaled(a, portable::Cos(theta)), Scaled(perp, portable::Sin(theta) / s)));
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f || angle <= maxDegreesDelta) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

}  // namespace engine
