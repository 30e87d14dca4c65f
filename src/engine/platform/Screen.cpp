/*
 * Holds the drawable size in two variables shared by the whole process, starting at 720 by 1280.
 */
#include "engine/platform/Screen.h"

#include "engine/base/ClassState.h"

namespace engine {
namespace {
constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 1280;
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;

void ResetSize() {
    g_width = kDefaultWidth;
    g_height = kDefaultHeight;
}
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
void Screen::SetSize(int width, int height) {
    // The static's initializer runs once, so repeated calls register the reset a single time.
    static const bool registered = (RegisterClassStateReset(&ResetSize), true);
    (void)registered;
    g_width = width > 1 ? width : 1;
    g_height = height > 1 ? height : 1;
}

}  // namespace engine
