#pragma once

#include "engine/Component.h"

namespace engine {

// A camera's projection. Placeholder until the renderer arrives: data only. The platform sets the aspect
// (screen width / height).
class Camera : public Component {
  public:
    bool orthographic = false;
    float fieldOfView = 60;  // vertical, degrees
    float orthographicSize = 5;
    float nearClip = 0.1f;
    float farClip = 200;

    float aspect() const;
    void SetAspect(float aspect);

  private:
    float aspect_ = 0.5625f;  // a 720 x 1280 portrait screen
};

}  // namespace engine
