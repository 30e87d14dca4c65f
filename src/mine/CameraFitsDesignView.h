#pragma once

#include "engine/scene/Component.h"

class CameraConstantWidth;
namespace engine {
class Camera;
}

// Picks the width keeper's blend for the screen's shape. A screen as narrow as the design or narrower keeps
// the design width (and sees more above and below); a wider one, up to landscape, keeps the design width
// only while that leaves `designHeightKept` of the design height in view, and otherwise widens the view
// until it does (seeing more at the sides). Without it a landscape window shows a thin strip across the
// floor's middle, with the conveyor's pile and the floor's front cut off.
class CameraFitsDesignView : public engine::Component {
  public:
    // Scene-configured: the camera's width keeper, on the same object and created after this component, so
    // that the blend set here is used in the same frame.
    CameraConstantWidth* constantWidth = nullptr;
    // The part of the design's vertical view (as a part of its half-height) that stays on every screen.
    float designHeightKept = 0.85f;

    // The blend (0 keeps the design width, 1 the design height) for a screen of `aspect` (width / height),
    // given the design's vertical and horizontal fields of view in degrees.
    static float BlendFor(float aspect, float designVerticalFov, float designHorizontalFov, float heightKept);

  protected:
    void Start() override;
    void Update() override;

  private:
    const engine::Camera* camera_ = nullptr;
};
