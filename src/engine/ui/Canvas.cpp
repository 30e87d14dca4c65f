/*
 * Derives the canvas scale and size from the screen's size in pixels.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/platform/Screen.h"

namespace engine::ui {

Canvas Canvas::ForScreen(Vector2 screenSize) {
    Canvas c;
    c.screenSize = {std::max(screenSize.x, 1.0f), std::max(screenSize.y, 1.0f)};
    // On a 1440 x 1280 screen the ratios are 2 and 1, so the scale is 1 and the canvas becomes
    // 1440 units wide.
    c.scale = std::min(c.screenSize.x / kDesignSize.x, c.screenSize.y / kDesignSize.y);
    c.size = c.screenSize / c.scale;
    return c;
}

Canvas Canvas::Current() {
    return ForScreen(Screen::size());
}

}  // namespace engine::ui
