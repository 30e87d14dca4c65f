#pragma once

#include "engine/math/Vector2.h"

namespace engine {

// The size of what the game is drawn into, in pixels (the drawable size of the window, so on a high-DPI
// screen more than the window's points). The platform sets it; without a window it is the design size.
// Screen positions (pointer positions included) are pixels from the bottom-left corner, y up.
class Screen {
  public:
    static int width();
    static int height();
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    // Sizes below one pixel are taken as one.
    static void SetSize(int width, int height);
};

}  // namespace engine
