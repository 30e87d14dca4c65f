#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Matrix4x4 {
    // Column-major, the layout OpenGL takes as is: element (row, col) is m[col * 4 + row], so the translation
    // sits in m[12..14].
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};  // identity

    static constexpr Matrix4x4 identity() { return {}; }

    // Scale, then rotate, then translate.
    static constexpr Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s) {
        const Vector3 right = r * Vector3{s.x, 0.0f, 0.0f};
        const Vector3 up = r * Vector3{0.0f, s.y, 0.0f};
        const Vector3 forward = r * Vector3{0.0f, 0.0f, s.z};
        return {{right.x, right.y, right.z, 0.0f, up.x, up.y, up.z, 0.0f, forward.x, forward.y, forward.z,
                 0.0f, t.x, t.y, t.z, 1.0f}};
    }

    // The inverse of TRS(t, r, s) without a general inversion: unscale, unrotate, untranslate. An axis of
    // zero scale maps to zero instead of dividing by it.
    static constexpr Matrix4x4 InverseTRS(Vector3 t, Quaternion r, Vector3 s) {
        auto reciprocal = [](float v) { return v != 0.0f ? 1.0f / v : 0.0f; };
        const Vector3 right = r * Vector3::right() * reciprocal(s.x);
        const Vector3 up = r * Vector3::up() * reciprocal(s.y);
        const Vector3 forward = r * Vector3::forward() * reciprocal(s.z);
        // Rows of the inverse are the scaled axes.
        return {{right.x, up.x, forward.x, 0.0f, right.y, up.y, forward.y, 0.0f, right.z, up.z, forward.z,
                 0.0f, -Dot(right, t), -Dot(up, t), -Dot(forward, t), 1.0f}};
    }

    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }

    // Transforms a position, dividing by w when the bottom row makes it anything but 1 (projections).
    constexpr Vector3 MultiplyPoint(Vector3 p) const {
        Vector3 out{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        if (w != 1.0f && w != 0.0f) out = out / w;
        return out;
    }

    // Transforms a direction: no translation.
    constexpr Vector3 MultiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    // Full 4x4 inverse, so it also undoes projections. A singular matrix gives all zeros.
    Matrix4x4 Inverse() const;
};

// a * b applies b first.
constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, col);
            out(row, col) = sum;
        }
    }
    return out;
}

}  // namespace engine
