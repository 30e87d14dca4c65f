#pragma once

#include "engine/math/Vector2.h"

namespace render {

// A pointer position in window points (top-left origin, y down, as the window system reports it) in screen
// pixels of the drawable (bottom-left origin, y up), which is what engine::Input takes. Shared by the
// desktop's and the browser's window.
engine::Vector2 WindowPointToScreen(float x, float y, int windowWidth, int windowHeight, int drawableWidth,
                                    int drawableHeight);

}  // namespace render
