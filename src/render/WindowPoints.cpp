/*
 * Scales a pointer position to drawable pixels, each axis by its own ratio.
 */
#include "render/WindowPoints.h"

namespace render {

engine::Vector2 WindowPointToScreen(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                                    int drawableHeight) {
    const float sx =
        windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1;
    const float sy =
        windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1;
    // Flipped before scaling: y 100 in a 960-high window with a 1920-high drawable gives 1720.
    return {x * sx, (static_cast<float>(windowHeight) - y) * sy};
}

}  // namespace render
