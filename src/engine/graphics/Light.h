#pragma once

#include <cstdint>

#include "engine/graphics/Material.h"
#include "engine/scene/Component.h"

namespace engine {

// The sun: lights everything from its object's forward direction, with an ambient term for the faces
// turned away. The renderer uses the scene's main one; without any, a light from above.
class Light : public Component {
  public:
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1;
    Color ambientColor{0.42f, 0.44f, 0.5f, 1};
    float shadowStrength = 0.6f;  // 0: no shadows, 1: shadowed faces get ambient light only
    float shadowDistance = 30;    // shadows are drawn this far in front of the camera

    // The scene's active and enabled light that has been so the longest, or null.
    static Light* main(Scene& scene);

  protected:
    void OnEnable() override;

  private:
    std::uint64_t enabledOrder_ = 0;  // when it last became active and enabled
};

}  // namespace engine
