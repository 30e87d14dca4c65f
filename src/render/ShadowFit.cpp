/*
 * Computes the matrix that takes world points into a directional light's shadow map. ViewShape::Of
 * copies what is needed from the camera, ShadowedSlice turns that into eight world corners, and
 * FitShadow puts a sphere around them, snaps its centre to the texel grid and builds the light's
 * box from it.
 */
#include "render/ShadowFit.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace render {
namespace {
using engine::Matrix4x4;
using engine::Vector3;

// Left-handed orthographic box to OpenGL clip space, as Camera builds it.
Matrix4x4 Orthographic(float halfWidth, float halfHeight, float near, float far) {
    // Depth runs from -1 at near to 1 at far: with 0 and 10, z = 5 gives 0.2 * 5 - 1 = 0.
    Matrix4x4 p;
    for (float& v : p.m) v = 0;
    p(0, 0) = 1.0f / halfWidth;
    p(1, 1) = 1.0f / halfHeight;
    p(2, 2) = 2.0f / (far - near);
    p(2, 3) = -(far + near) / (far - near);
    p(3, 3) = 1;
    return p;
}
}  // namespace

ViewShape ViewShape::Of(const engine::Camera& camera) {
    const engine::Transform& t = camera.transform();
    return {t.position(),
            t.forward(),
            t.right(),
            t.up(),
            camera.orthographic,
            camera.fieldOfView,
            camera.orthographicSize,
            camera.aspect(),
            camera.nearClipPlane,
            camera.farClipPlane};
}

std::array<Vector3, 8> ShadowedSlice(const ViewShape& view, float distance) {
    const float nearD = view.nearClip, farD = std::min(view.farClip, distance);
    const float tanHalf = std::tan(view.fieldOfView * engine::kDeg2Rad * 0.5f);
    std::array<Vector3, 8> corners;
    std::size_t n = 0;
    for (float d : {nearD, farD}) {
        // A perspective slice widens with depth, while an orthographic one has the same size at
        // both ends.
        const float hh = view.orthographic ? view.orthographicSize : d * tanHalf;
        const float hw = hh * view.aspect;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[n++] = view.eye + view.forward * d + view.right * (sx * hw) + view.up * (sy * hh);
    }
    return corners;
}

Matrix4x4 FitShadow(const ViewShape& view, Vector3 lightDirection, float distance, int mapSize,
                    float casterReach) {
    const std::array<Vector3, 8> corners = ShadowedSlice(view, distance);
    Vector3 centre{};
    for (const Vector3& c : corners) centre += c;
    centre = centre / 8.0f;
    // A sphere around the slice: its size does not change as the camera turns.
    float radius = 0;
    for (const Vector3& c : corners) radius = std::max(radius, Distance(c, centre));
    // Rounding up hides the small float differences between frames that would otherwise change the
    // texel size: 23.4 and 23.4001 both give 24.
    radius = std::ceil(radius);

    const engine::Quaternion rotation = engine::Quaternion::LookRotation(lightDirection);
    const Vector3 lx = rotation * Vector3::right(), ly = rotation * Vector3::up();
    const float texel = 2 * radius / static_cast<float>(mapSize);
    const float x = std::floor(Dot(centre, lx) / texel) * texel;
    const float y = std::floor(Dot(centre, ly) / texel) * texel;
    // Left unsnapped, since moving along the light shifts no texel sideways. The direction has to
    // be of unit length for this to rebuild the centre.
    const float along = Dot(centre, lightDirection);
    const Vector3 snapped = lx * x + ly * y + lightDirection * along;
    const Vector3 origin = snapped - lightDirection * (radius + casterReach);
    const Matrix4x4 lightView = Matrix4x4::TRS(origin, rotation, Vector3::one()).Inverse();
    // With radius 24 and reach 10 the origin lies 34 before the centre, so the sphere ends at
    // depth 58.
    const Matrix4x4 projection = Orthographic(radius, radius, 0, 2 * radius + casterReach);
    return projection * lightView;
}

}  // namespace render
