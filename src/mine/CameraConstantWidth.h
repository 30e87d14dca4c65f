#pragma once

#include "engine/graphics/Camera.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

// Keeps the camera's horizontal view the same on every screen shape (or blends towards keeping the
// height): a narrow phone sees the same width of the mine as the design screen.
class CameraConstantWidth : public engine::Component {
  public:
    engine::Vector2 DefaultResolution{720, 1280};  // design screen size
    float WidthOrHeight = 0;                       // 0 keeps the design width, 1 the design height

    // The vertical field (degrees) that shows the horizontal field hFovInDeg on a screen of that aspect.
    static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

    engine::Camera* componentCamera = nullptr;
    float initialSize = 0;
    float targetAspect = 0;
    float initialFov = 0;
    float horizontalFov = 0;

  protected:
    void Start() override;
    void Update() override;
};
