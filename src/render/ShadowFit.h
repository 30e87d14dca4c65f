#pragma once

#include <array>

#include "engine/graphics/Camera.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace render {

// What the shadow fit needs of a camera: where it is, which way it looks and the shape of its view.
struct ViewShape {
    engine::Vector3 eye;
    engine::Vector3 forward{0, 0, 1};
    engine::Vector3 right{1, 0, 0};
    engine::Vector3 up{0, 1, 0};
    bool orthographic = false;
    float fieldOfView = 60;  // vertical, degrees (perspective)
    float orthographicSize = 5;
    float aspect = 1;
    float nearClip = 0.3f;
    float farClip = 1000;

    static ViewShape Of(const engine::Camera& camera);
};

// The corners of the slice of the view that gets shadows, from the near plane to `distance` in front of
// the eye (or the far plane, if nearer): near corners first.
std::array<engine::Vector3, 8> ShadowedSlice(const ViewShape& view, float distance);

// The light's view-projection for a shadow map of `mapSize` texels a side: an orthographic box from the
// light around the shadowed slice, reaching `casterReach` further towards the light so that casters there
// still throw shadows into it. The box keeps one size however the camera turns, and moves in whole
// texels, so that shadow edges do not crawl as the camera glides.
engine::Matrix4x4 FitShadow(const ViewShape& view, engine::Vector3 lightDirection, float distance,
                            int mapSize, float casterReach);

}  // namespace render
