// The camera's projection: which way is right, up and in front, for both projections, and culling.
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/platform/Screen.h"
#include "support/WorldTest.h"

namespace {

using engine::Camera;
using engine::Quaternion;
using engine::Vector3;

class CameraTest : public WorldTest {
  protected:
    Camera& MakeCamera(Vector3 position, Quaternion rotation, bool orthographic) {
        auto& object = scene().CreateGameObject("Camera");
        object.transform().SetPositionAndRotation(position, rotation);
        auto& camera = object.AddComponent<Camera>();
        camera.orthographic = orthographic;
        return camera;
    }
};

TEST_F(CameraTest, RightIsRightUpIsUpAndForwardIsInFront) {
    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera& camera = MakeCamera({0, 0, 0}, Quaternion::identity(), orthographic);
        const Vector3 centre = camera.WorldToViewportPoint({0, 0, 10});
        EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
        EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
        EXPECT_NEAR(centre.z, 10, 1e-4f);
        EXPECT_GT(camera.WorldToViewportPoint({1, 0, 10}).x, 0.5f);
        EXPECT_GT(camera.WorldToViewportPoint({0, 1, 10}).y, 0.5f);
        EXPECT_LT(camera.WorldToViewportPoint({0, 0, -10}).z, 0);  // behind
        scene().Destroy(camera.gameObject());
        scene().FlushDestroyed();
    }
}

TEST_F(CameraTest, TurningTheCameraTurnsTheView) {
    // Turned 90 degrees to the right, the camera looks along +x; what lies at +z is now on its left.
    Camera& camera = MakeCamera({0, 0, 0}, Quaternion::Euler(0, 90, 0), false);
    const Vector3 ahead = camera.WorldToViewportPoint({10, 0, 0});
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_GT(ahead.z, 0);
    const Vector3 p = camera.WorldToViewportPoint({10, 0, 2});
    EXPECT_LT(p.x, 0.5f);
}

TEST_F(CameraTest, PerspectiveEdgesFollowTheFieldOfViewAndTheScreenShape) {
    engine::Screen::SetSize(540, 960);
    Camera& camera = MakeCamera({0, 0, 0}, Quaternion::identity(), false);
    camera.fieldOfView = 90;  // at distance 1 the view is 2 high
    EXPECT_NEAR(camera.aspect(), 0.5625f, 1e-6f);
    EXPECT_NEAR(camera.WorldToViewportPoint({0, 1, 1}).y, 1, 1e-5f);
    EXPECT_NEAR(camera.WorldToViewportPoint({0.5625f, 0, 1}).x, 1, 1e-5f);
    const Vector3 screen = camera.WorldToScreenPoint({0.5625f, 1, 1});
    EXPECT_NEAR(screen.x, 540, 1e-2f);
    EXPECT_NEAR(screen.y, 960, 1e-2f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
    engine::Screen::SetSize(500, 1000);
    Camera& camera = MakeCamera({3, 4, -5}, Quaternion::identity(), true);
    camera.orthographicSize = 2;
    // Half-height 2 and half-width 1 around the camera's axis, at any distance.
    for (float distance : {1.0f, 50.0f}) {
        EXPECT_NEAR(camera.WorldToViewportPoint({3, 6, -5 + distance}).y, 1, 1e-5f);
        EXPECT_NEAR(camera.WorldToViewportPoint({2, 4, -5 + distance}).x, 0, 1e-5f);
    }
}

TEST_F(CameraTest, TheFrustumKeepsWhatTheCameraSeesAndDropsTheRest) {
    Camera& camera = MakeCamera({0, 0, 0}, Quaternion::identity(), false);
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 100;
    const engine::Frustum frustum = camera.frustum();
    struct Case {
        Vector3 centre;
        float radius;
        bool visible;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0.5f, true},     // straight ahead
        {{0, 0, -10}, 0.5f, false},   // behind
        {{40, 0, 10}, 0.5f, false},   // far to the right
        {{-40, 0, 10}, 0.5f, false},  // far to the left
        {{0, 30, 10}, 0.5f, false},   // far above
        {{0, 0, 150}, 0.5f, false},   // beyond the far plane
        {{0, 0, 0.1f}, 0.5f, true},   // straddles the near plane
        // The view is 10 * tan(30) * 0.5625 = 3.25 to each side at distance 10.
        {{4.0f, 0, 10}, 1.0f, true},   // centre outside the right edge, but reaching in
        {{5.0f, 0, 10}, 1.0f, false},  // wholly outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frustum.IntersectsSphere(c.centre, c.radius), c.visible)
            << c.centre.x << ", " << c.centre.y << ", " << c.centre.z;
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveCamera) {
    EXPECT_EQ(Camera::main(scene()), nullptr);
    Camera& first = MakeCamera({}, Quaternion::identity(), false);
    Camera& second = MakeCamera({}, Quaternion::identity(), false);
    Camera& third = MakeCamera({}, Quaternion::identity(), false);
    EXPECT_EQ(Camera::main(scene()), &first);
    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(scene()), &second);  // the next enabled, not the last
    first.gameObject().SetActive(true);         // enabled again: now the newest
    EXPECT_EQ(Camera::main(scene()), &second);
    scene().Destroy(second.gameObject());
    scene().FlushDestroyed();
    EXPECT_EQ(Camera::main(scene()), &third);
    scene().Destroy(third.gameObject());
    scene().Destroy(first.gameObject());
    scene().FlushDestroyed();
    EXPECT_EQ(Camera::main(scene()), nullptr);
}

}  // namespace
