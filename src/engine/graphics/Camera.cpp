/*
 * Turns a camera's transform and lens fields into view and projection matrices, and those into
 * frustum planes and screen positions. A world point passes through worldToCameraMatrix, is scaled
 * by two entries of projectionMatrix and divided by w, which gives viewport and then pixel
 * coordinates. OnEnable numbers the cameras from one rising count, and main picks the lowest
 * number among the active ones.
 */
#include "engine/graphics/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {
// Only compared, so one count serves every scene.
std::uint64_t g_nextEnabledOrder = 1;

// Unit normals make SignedDistance a length in world units, which IntersectsSphere needs to
// compare it with a radius.
Plane Normalized(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    if (length <= 0) return {{a, b, c}, d};
    return {{a / length, b / length, c / length}, d / length};
}
}  // namespace

Frustum Frustum::FromMatrix(const Matrix4x4& m) {
    // Each plane is the last row of the matrix plus or minus another row (clip space -w <= x,y,z <= w).
    auto row = [&m](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    auto plane = [&](const std::array<float, 4>& r, float sign) {
        return Normalized(r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2], r3[3] + sign * r[3]);
    };
    f.planes = {plane(r0, 1), plane(r0, -1), plane(r1, 1), plane(r1, -1), plane(r2, 1), plane(r2, -1)};
    return f;
}

bool Frustum::IntersectsSphere(Vector3 center, float radius) const {
    for (const Plane& p : planes) {
        if (p.SignedDistance(center) < -radius) return false;
    }
    return true;
}

float Camera::aspect() const {
    if (aspectOverride_ > 0) return aspectOverride_;
    return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one()).Inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float n = nearClipPlane;
    const float f = farClipPlane;
    const float a = aspect();
    Matrix4x4 p;
    for (float& v : p.m) v = 0;
    if (orthographic) {
        p(0, 0) = 1.0f / (orthographicSize * a);
        p(1, 1) = 1.0f / orthographicSize;
        p(2, 2) = 2.0f / (f - n);
        p(2, 3) = -(f + n) / (f - n);
        p(3, 3) = 1;
    } else {
        // At 60 degrees cot is 1.732: a point 10 ahead and 5.77 up gives y / w = 1, the top edge.
        const float cot = 1.0f / std::tan(fieldOfView * kDeg2Rad * 0.5f);
        p(0, 0) = cot / a;
        p(1, 1) = cot;
        // w = z: depth grows forward, as the left-handed frame has it.
        p(2, 2) = (f + n) / (f - n);
        // At z = n the clip z comes to -n, and dividing by w = n gives -1; at z = f it gives 1.
        p(2, 3) = -2.0f * f * n / (f - n);
        p(3, 2) = 1;
    }
    return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 local = worldToCameraMatrix().MultiplyPoint(world);
    const Matrix4x4 p = projectionMatrix();
    const float x = p(0, 0) * local.x;
    const float y = p(1, 1) * local.y;
    const float w = orthographic ? 1.0f : local.z;
    // A point level with a perspective camera has no projection; it gets the centre of the view,
    // with z = 0.
    if (w == 0) return {0.5f, 0.5f, 0};
    // Behind a perspective camera w is negative, so x and y come out mirrored: check z before
    // using them.
    return {0.5f + 0.5f * x / w, 0.5f + 0.5f * y / w, local.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Camera* Camera::main(Scene& scene) {
    Camera* main = nullptr;
    for (Camera* camera : scene.ActiveComponents<Camera>()) {
        if (main == nullptr || camera->enabledOrder_ < main->enabledOrder_) main = camera;
    }
    return main;
}

void Camera::OnEnable() {
    // Enabling again takes a new number, so the camera then ranks behind those that stayed
    // enabled.
    enabledOrder_ = g_nextEnabledOrder++;
}

}  // namespace engine
