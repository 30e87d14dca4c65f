#pragma once

#include <functional>

#include "render/Window.h"

namespace render {

// The browser's side of the window that has to be answered at once, not at the next frame: a hidden page
// gets no more animation frames, and a page being closed gets none at all. `listener` is called from the
// page's event (visibilitychange: pause true or false; pagehide: quit), with the game's state as it is.
void SetPageLifecycleListener(std::function<void(const WindowEvents&)> listener);

// The canvas's drawing buffer at `pixelsPerCssPixel` (render/RenderScale) instead of the device's pixel
// ratio, from the next poll on; 0: the device's ratio.
void SetCanvasPixelScale(double pixelsPerCssPixel);

}  // namespace render
