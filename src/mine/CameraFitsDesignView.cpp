/*
 * Sets the width keeper's blend each frame from the screen's aspect and the design fields that
 * keeper captured. Until its start step has run, both fields are 0 and the blend comes out as 0.
 */
#include "mine/CameraFitsDesignView.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "mine/CameraConstantWidth.h"

float CameraFitsDesignView::BlendFor(float aspect, float designVerticalFov, float designHorizontalFov,
                                     float heightKept) {
    const float keepingWidth = CameraConstantWidth::CalcVerticalFov(designHorizontalFov, aspect);
    const float halfDesign = designVerticalFov * 0.01745329f / 2;
    // The kept part scales the half-height, which is the tangent of the half angle, not the angle:
    // 0.85 of 60 degrees gives about 52.3, not 51.
    const float keepingHeight = 2 * std::atan(heightKept * std::tan(halfDesign)) * 57.29578f;
    // Past this check the divisor below is positive. With fields of 60 and 36 at aspect 1, the
    // blend is (52.3 - 36) / (60 - 36), about 0.68.
    if (keepingWidth >= keepingHeight || designVerticalFov <= keepingWidth) return 0;
    // The width keeper blends the field linearly between its two ends.
    return std::clamp((keepingHeight - keepingWidth) / (designVerticalFov - keepingWidth), 0.0f, 1.0f);
}

void CameraFitsDesignView::Start() {
    camera_ = gameObject().GetComponent<engine::Camera>();
}

void CameraFitsDesignView::Update() {
    if (constantWidth == nullptr || camera_ == nullptr || camera_->orthographic) return;
    constantWidth->WidthOrHeight = BlendFor(camera_->aspect(), constantWidth->initialFov,
                                            constantWidth->horizontalFov, designHeightKept);
}
