#include "mine/CameraFitsDesignView.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "mine/CameraConstantWidth.h"

float CameraFitsDesignView::BlendFor(float aspect, float designAspect) {
    return aspect > designAspect ? 1.0f : 0.0f;
}

void CameraFitsDesignView::Start() {
    camera_ = gameObject().GetComponent<engine::Camera>();
}

void CameraFitsDesignView::Update() {
    if (constantWidth == nullptr || camera_ == nullptr) return;
    const engine::Vector2 design = constantWidth->DefaultResolution;
    constantWidth->WidthOrHeight = BlendFor(camera_->aspect(), design.x / design.y);
}
