/*
 * Checks the camera side of the mine: how the rig follows the depth as floors are taken, and how
 * the field of view adapts to the screen. The depth tests build a world, take floors, compare the
 * heights at once and then run frames until the rig's glide has ended. The screen tests set an
 * aspect ratio, run frames and work back from the resulting field of view to what stays visible.
 * Each world must be built before its rig or camera is touched, and a new aspect shows in the view
 * only after a frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Camera.h"
#include "mine/CameraConstantWidth.h"
#include "mine/CameraFitsDesignView.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"

namespace {

using DepthAndCamera = MineWorld;

class FloorChanges : public MineWorld, public ::testing::WithParamInterface<int> {};

// Depth starts at 3.99 and falls by h() per floor, so five floors end at 3.99 - 5 * h(). The
// numbers change immediately, while the rig's transform catches up over the following frames.
TEST_P(FloorChanges, DepthAndCameraStepDownOneLayerPerFloor) {
    Build();
    const int n = GetParam();
    const engine::Vector3 start = cameraRig().transform().position();
    std::vector<float> announced;
    // The callback writes to announced by reference, so the subscription is declared after the
    // vector and is destroyed before it.
    const engine::Subscription depthLog =
        LevelManager::OnChangePosition.Subscribe([&announced](float y) { announced.push_back(y); });
    TakeFloors(n);

    const float expected = 3.99f - static_cast<float>(n) * h();
    EXPECT_NEAR(depth().currentY, expected, 1e-4f);
    EXPECT_NEAR(LevelManager::CurrentY(), expected, 1e-4f);
    EXPECT_EQ(record().currentY, depth().currentY) << "the record follows at once";
    ASSERT_EQ(announced.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(announced.back(), depth().currentY);
    // Y() is the height the rig is heading for, not where it is: it already holds the final value
    // while moving is still true.
    EXPECT_NEAR(cameraRig().Y(), expected, 1e-4f);
    EXPECT_EQ(cameraRig().targetPosition.y, cameraRig().Y());
    EXPECT_TRUE(cameraRig().moving);

    // The bound of 600 frames turns a glide that never settles into a failed check instead of a
    // hang.
    for (int i = 0; i < 600 && cameraRig().moving; ++i) Frame();
    EXPECT_FALSE(cameraRig().moving) << "the glide ends by itself";
    const engine::Vector3 end = cameraRig().transform().position();
    EXPECT_NEAR(end.y, cameraRig().Y(), 1e-5f);
    EXPECT_EQ(end.x, start.x) << "only the height changes";
    EXPECT_EQ(end.z, start.z);
}

INSTANTIATE_TEST_SUITE_P(Counts, FloorChanges, ::testing::Values(1, 2, 5), PrintedName());

// The second floor arrives ten frames into the first glide, so the rig has to take on a new target
// without restarting or jumping back.
TEST_F(DepthAndCamera, TwoQuickFloorChangesMakeOneContinuousGlide) {
    Build();
    TakeFloors(1);
    for (int i = 0; i < 10; ++i) Frame();
    TakeFloors(1);  // mid-glide
    const float target = 3.99f - 2 * h();
    EXPECT_NEAR(cameraRig().targetPosition.y, target, 1e-4f);
    // Taken after the retarget, so the first frame of the redirected glide is already compared
    // with the height it left from.
    float last = cameraRig().transform().position().y;
    for (int i = 0; i < 600 && cameraRig().moving; ++i) {
        Frame();
        const float y = cameraRig().transform().position().y;
        EXPECT_LE(y, last) << "never back up";
        // No tolerance here: even a rounding step below the target fails, so the glide has to land
        // on it rather than swing past.
        EXPECT_GE(y, cameraRig().targetPosition.y) << "never past the target";
        last = y;
    }
    EXPECT_FALSE(cameraRig().moving);
    EXPECT_NEAR(last, target, 1e-4f);
}

TEST_F(DepthAndCamera, ARestoredCameraStartsAtItsSavedHeightAndSavesItAgain) {
    Build();
    TakeFloors(3);
    for (int i = 0; i < 300; ++i) Frame();
    // The destination is what gets compared, since Y() is the value the restored rig must report.
    const float saved = cameraRig().Y();
    Restart();
    EXPECT_EQ(cameraRig().Y(), saved);
    // No frame has run since the restart, so the transform must have been placed by the restore
    // itself and not by a glide.
    EXPECT_EQ(cameraRig().transform().position().y, saved) << "placed there at once";
    EXPECT_FALSE(cameraRig().moving);
    // Pausing the application is what writes the save that the next line loads.
    scene().SendApplicationPause(true);
    EXPECT_EQ(SaveManager::Load()->levels[0].cameraPositionY, saved);
    EXPECT_EQ(depth().currentY, record().currentY);
}

TEST_F(DepthAndCamera, TheConveyorTopIsVisibleOnlyBelowTheAnchor) {
    Build();
    const float anchor = cameraRig().conveyorUpPosition->position().y;
    EXPECT_FALSE(cameraRig().IsVisible(anchor));
    // nextafter gives the closest float below the anchor, which pins the comparison as strict: the
    // anchor itself is hidden, the very next value down is visible.
    EXPECT_TRUE(cameraRig().IsVisible(std::nextafter(anchor, -1000.0f)));
    EXPECT_FALSE(cameraRig().IsVisible(anchor + 1));
}

// The design screen is 720 x 1280 with a vertical field of 60 degrees (or an orthographic size of 5).
struct ScreenCase {
    const char* name;
    bool orthographic;
    float aspect;
    // 0 keeps the design width, 1 keeps the design height, and values between mix the two results;
    // values above 1 count as 1.
    float widthOrHeight;
    float expected;  // field of view or orthographic size
};

// How the test log names the case.
void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenShape : public MineWorld, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenShape, TheDesignWidthStaysInView) {
    const ScreenCase& c = GetParam();
    Build(/*start=*/false);
    engine::Camera& camera = *objects().mine.camera;
    camera.orthographic = c.orthographic;
    camera.fieldOfView = 60;
    camera.orthographicSize = 5;
    // Left enabled, this component could replace the blend that the case sets on the next line.
    objects().mine.fitsDesignView->SetEnabled(false);  // the width keeper on its own, with the blend given
    objects().mine.constantWidth->WidthOrHeight = c.widthOrHeight;
    camera.SetAspect(c.aspect);
    Frame();
    Frame();
    EXPECT_NEAR(c.orthographic ? camera.orthographicSize : camera.fieldOfView, c.expected, 1e-3f);
    // Only a perspective case with blend 0 promises a constant horizontal field; the others give
    // up some width for height.
    if (!c.orthographic && c.widthOrHeight == 0) {
        // The horizontal field stays that of the design screen: 2 atan(tan(30 deg) * 0.5625).
        const float horizontal =
            2 * std::atan(std::tan(camera.fieldOfView * engine::kDeg2Rad / 2) * c.aspect);
        EXPECT_NEAR(horizontal * engine::kRad2Deg, 35.9834f, 1e-3f);
    }
}

// At aspect 0.45 the half-height tangent grows to tan(30 deg) * 0.5625 / 0.45 = 0.7217, a field of
// 71.635 degrees. Halfway is the plain mean of the angles, (71.635 + 60) / 2 = 65.8175. The
// orthographic size scales directly: 5 * 0.5625 / 0.45 = 6.25.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenShape,
                         ::testing::Values(ScreenCase{"DesignScreen", false, 0.5625f, 0, 60},
                                           ScreenCase{"NarrowScreen", false, 0.45f, 0, 71.6350f},
                                           ScreenCase{"WideScreen", false, 0.75f, 0, 46.8264f},
                                           ScreenCase{"NarrowKeepingHeight", false, 0.45f, 1, 60},
                                           ScreenCase{"NarrowHalfway", false, 0.45f, 0.5f, 65.8175f},
                                           ScreenCase{"BlendIsClamped", false, 0.45f, 3, 60},
                                           ScreenCase{"OrthographicNarrow", true, 0.45f, 0, 6.25f},
                                           ScreenCase{"OrthographicKeepingHeight", true, 0.45f, 1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// On every screen shape the scene's camera keeps the design width and 85% of the design height in view, and
// no more than that: one of the two fits exactly. Phones from 9:16 to 9:21 keep the width; a 4:3 tablet
// and a landscape window widen the view to keep the height.
class ScreenFit : public MineWorld, public ::testing::WithParamInterface<float> {};

TEST_P(ScreenFit, TheDesignWidthAndMostOfItsHeightStayInView) {
    Build();
    engine::Camera& camera = *objects().mine.camera;
    const float aspect = GetParam();
    camera.SetAspect(aspect);
    Frame();
    const float halfVertical = std::tan(camera.fieldOfView * engine::kDeg2Rad / 2);
    const float designHalfVertical = std::tan(30 * engine::kDeg2Rad);
    // Tangents are compared, not angles, because visible size at a given distance grows with the
    // tangent. At 0.75 with 85% of the height kept, the width kept is 0.85 * 0.75 / 0.5625 =
    // 1.133.
    const float widthKept = halfVertical * aspect / (designHalfVertical * 0.5625f);
    const float heightKept = halfVertical / designHalfVertical;
    const float designHeightKept = objects().mine.fitsDesignView->designHeightKept;
    EXPECT_GE(widthKept, 1 - 1e-4f);
    EXPECT_GE(heightKept, designHeightKept - 1e-4f);
    EXPECT_NEAR(std::min(widthKept, heightKept / designHeightKept), 1, 1e-3f)
        << "the view is no wider than needed";
    EXPECT_EQ(aspect <= 0.5625f, widthKept < 1 + 1e-3f) << "phones keep the design width exactly";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenFit,
                         ::testing::Values(9.0f / 21, 9.0f / 19.5f, 0.5625f, 0.75f, 16.0f / 9, 21.0f / 9),
                         PrintedName());

}  // namespace
