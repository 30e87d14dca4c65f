#pragma once

#include <array>
#include <cstdint>

#include "engine/graphics/Material.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// A plane n·p + d = 0 with n pointing to the inside of a frustum.
struct Plane {
    Vector3 normal;
    float distance = 0;
    float SignedDistance(Vector3 p) const { return Dot(normal, p) + distance; }
};

// The six planes of a view volume, taken from a view-projection matrix (OpenGL clip space).
struct Frustum {
    std::array<Plane, 6> planes;  // left, right, bottom, top, near, far
    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    // False only when the sphere lies wholly outside one plane (so it may keep a few just outside).
    bool IntersectsSphere(Vector3 center, float radius) const;
};

// Looks along its object's forward (+z) with its up (+y), in the left-handed world frame. The projection
// maps that frame straight to OpenGL's clip space (x right, y up, depth -1 at near to 1 at far), so
// nothing is mirrored on the way: the renderer treats clockwise triangles as front faces.
class Camera : public Component {
  public:
    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees (perspective)
    float orthographicSize = 5;  // half the visible height in world units (orthographic)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    // Between these distances from the camera things fade into the background colour (so deeper layers of
    // the mine recede); no fog while fogEnd <= fogStart.
    float fogStart = 0;
    float fogEnd = 0;

    // Width over height of the screen (Screen), which the platform keeps current, unless set here (a camera
    // that renders to a shape of its own, or a test of one screen shape).
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0; }

    // World to camera space: x right, y up, z forward (distance in front of the camera). Scale is ignored.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    Frustum frustum() const { return Frustum::FromMatrix(viewProjectionMatrix()); }

    // (0,0) bottom-left to (1,1) top-right; z is the distance in front of the camera (negative behind).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // Pixels of the screen from its bottom-left corner; z as above.
    Vector3 WorldToScreenPoint(Vector3 world) const;

    // The scene's active and enabled camera that has been so the longest, or null.
    static Camera* main(Scene& scene);

  protected:
    void OnEnable() override;

  private:
    float aspectOverride_ = 0;        // 0: follow the screen
    std::uint64_t enabledOrder_ = 0;  // when it last became active and enabled
};

}  // namespace engine
