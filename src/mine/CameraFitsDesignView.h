#pragma once

#include "engine/Component.h"

class CameraConstantWidth;
namespace engine {
class Camera;
}

// Keeps the whole design view on every screen shape, as the UI canvas does: a screen narrower than the
// design keeps its width (and sees more above and below), a wider one keeps its height (and sees more at
// the sides). Without it a landscape window would show a thin strip across the floor's middle.
class CameraFitsDesignView : public engine::Component {
  public:
    // Scene-configured: the camera's width keeper, on the same object and created after this component, so
    // that the blend set here is used in the same frame.
    CameraConstantWidth* constantWidth = nullptr;

    // The WidthOrHeight blend that shows the whole design view on a screen of that aspect (width / height).
    static float BlendFor(float aspect, float designAspect);

  protected:
    void Start() override;
    void Update() override;

  private:
    const engine::Camera* camera_ = nullptr;
};
