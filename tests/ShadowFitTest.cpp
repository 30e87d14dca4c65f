// The light's view for the shadow map: it holds everything the camera sees up to the shadow distance, and
// casters some way further towards the light, keeps its size as the camera turns, and moves in whole
// shadow-map texels as the camera glides.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Transform.h"
#include "render/ShadowFit.h"
#include "support/WorldTest.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr int kMapSize = 2048;
constexpr float kCasterReach = 20;

struct ViewCase {
    const char* name;
    Vector3 position;
    Vector3 euler;  // degrees
    bool orthographic;
    float fieldOfView;
    float orthographicSize;
    float farClip;
    Vector3 light;
    float shadowDistance;
};

// The game's camera (on its rig, deep down and on the surface) under its light from above, and others
// that turn, look along or against the light, or see less far than the shadows reach.
const ViewCase kSetups[] = {
    {"game camera", {7.2f, 9.6f, -8.2f}, {40, 135, 0}, false, 60, 5, 1000, {0.45f, -1, 0.55f}, 30},
    {"game camera deep down", {7.2f, -480, -8.2f}, {40, 135, 0}, false, 60, 5, 1000, {0.45f, -1, 0.55f}, 30},
    {"narrow view, light straight down", {0, 5, -20}, {10, 0, 0}, false, 30, 5, 1000, {0, -1, 0}, 40},
    {"looking along the light", {3, 20, 3}, {90, 0, 0}, false, 70, 5, 1000, {0, -1, 0}, 25},
    {"looking against the light", {-2, -10, 4}, {-60, 20, 0}, false, 60, 5, 1000, {0.2f, 0.9f, -0.3f}, 30},
    {"far plane nearer than the shadows", {1, 2, 3}, {25, -70, 10}, false, 60, 5, 12, {0.45f, -1, 0.55f}, 30},
    {"orthographic", {0, 10, -10}, {45, 30, 0}, true, 60, 6, 1000, {-0.5f, -1, 0.2f}, 30},
    {"orthographic, rolled", {4, -3, 2}, {20, 200, 35}, true, 60, 3, 50, {0.3f, -1, -0.6f}, 20},
};

class ShadowFit : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(540, 960);
    }
    engine::Camera& MakeCamera(const ViewCase& s) {
        auto& object = scene().CreateGameObject(s.name);
        object.transform().SetPositionAndRotation(s.position,
                                                  Quaternion::Euler(s.euler.x, s.euler.y, s.euler.z));
        auto& camera = object.AddComponent<engine::Camera>();
        camera.orthographic = s.orthographic;
        camera.fieldOfView = s.fieldOfView;
        camera.orthographicSize = s.orthographicSize;
        camera.farClipPlane = s.farClip;
        return camera;
    }
    static engine::Matrix4x4 Fit(const engine::Camera& camera, const ViewCase& s) {
        return render::FitShadow(render::ViewShape::Of(camera), s.light.Normalized(), s.shadowDistance,
                                 kMapSize, kCasterReach);
    }
};

// Light clip space for OpenGL: inside is -1..1 on every axis (a little slack for rounding).
bool InsideLightVolume(const engine::Matrix4x4& lightViewProjection, Vector3 world) {
    const Vector3 p = lightViewProjection.MultiplyPoint(world);
    constexpr float kSlack = 1e-4f;
    return std::abs(p.x) <= 1 + kSlack && std::abs(p.y) <= 1 + kSlack && std::abs(p.z) <= 1 + kSlack;
}

TEST_F(ShadowFit, EverythingTheCameraSeesUpToTheShadowDistanceAndItsCastersLieInTheLightsVolume) {
    for (const ViewCase& s : kSetups) {
        SCOPED_TRACE(s.name);
        engine::Camera& camera = MakeCamera(s);
        const engine::Matrix4x4 light = Fit(camera, s);
        const engine::Transform& t = camera.transform();
        const float nearD = camera.nearClipPlane, farD = std::min(camera.farClipPlane, s.shadowDistance);
        // A grid through the visible box, built from the camera's position and axes and checked against the
        // camera's own projection, so that it is what the camera shows.
        int outside = 0, casterOutside = 0;
        constexpr int kSteps = 6;
        for (int i = 0; i <= kSteps; ++i) {
            const float d = nearD + (farD - nearD) * static_cast<float>(i) / kSteps;
            const float halfHeight = camera.orthographic
                                         ? camera.orthographicSize
                                         : d * std::tan(camera.fieldOfView * engine::kDeg2Rad / 2);
            const float halfWidth = halfHeight * camera.aspect();
            for (int x = 0; x <= kSteps; ++x) {
                for (int y = 0; y <= kSteps; ++y) {
                    const float u = static_cast<float>(x) / kSteps, v = static_cast<float>(y) / kSteps;
                    const Vector3 p = t.position() + t.forward() * d + t.right() * ((2 * u - 1) * halfWidth) +
                                      t.up() * ((2 * v - 1) * halfHeight);
                    const Vector3 seen = camera.WorldToViewportPoint(p);
                    ASSERT_NEAR(seen.x, u, 1e-3f);
                    ASSERT_NEAR(seen.y, v, 1e-3f);
                    ASSERT_NEAR(seen.z, d, 1e-2f);
                    if (!InsideLightVolume(light, p)) ++outside;
                    if (!InsideLightVolume(light, p - s.light.Normalized() * kCasterReach)) ++casterOutside;
                }
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(casterOutside, 0);
        scene().Destroy(camera.gameObject());
        scene().FlushDestroyed();
    }
}

// The width of the light's box, in world units, from its view-projection: the x row's length is 1 / half.
float BoxWidth(const engine::Matrix4x4& m) {
    return 2 / std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1) + m(0, 2) * m(0, 2));
}

TEST_F(ShadowFit, TheBoxKeepsItsSizeAsTheCameraTurns) {
    for (const ViewCase& s : kSetups) {
        SCOPED_TRACE(s.name);
        engine::Camera& camera = MakeCamera(s);
        const float width = BoxWidth(Fit(camera, s));
        for (const Vector3 turn : {Vector3{0, 37, 0}, Vector3{-25, 0, 0}, Vector3{10, 100, 20}}) {
            camera.transform().SetRotation(
                Quaternion::Euler(s.euler.x + turn.x, s.euler.y + turn.y, s.euler.z + turn.z));
            EXPECT_NEAR(BoxWidth(Fit(camera, s)), width, 1e-3f * width);
        }
        scene().Destroy(camera.gameObject());
        scene().FlushDestroyed();
    }
}

TEST_F(ShadowFit, AsTheCameraGlidesAFixedPointMovesInTheMapByWholeTexels) {
    for (const ViewCase& s : kSetups) {
        SCOPED_TRACE(s.name);
        engine::Camera& camera = MakeCamera(s);
        const Vector3 fixed = s.position + camera.transform().forward() * 8;
        const engine::Matrix4x4 before = Fit(camera, s);
        for (const Vector3 glide :
             {Vector3{0.013f, 0, 0}, Vector3{0, -0.37f, 0.2f}, Vector3{1.7f, 2.41f, -0.9f}}) {
            camera.transform().SetPosition(s.position + glide);
            const engine::Matrix4x4 after = Fit(camera, s);
            ASSERT_NEAR(BoxWidth(after), BoxWidth(before), 1e-3f);
            const Vector3 a = before.MultiplyPoint(fixed), b = after.MultiplyPoint(fixed);
            // Clip space spans 2 across the map's texels.
            const float dx = (b.x - a.x) * kMapSize / 2, dy = (b.y - a.y) * kMapSize / 2;
            EXPECT_NEAR(dx, std::round(dx), 0.02f);
            EXPECT_NEAR(dy, std::round(dy), 0.02f);
        }
        scene().Destroy(camera.gameObject());
        scene().FlushDestroyed();
    }
}

}  // namespace
