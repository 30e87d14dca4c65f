#include "render/DrawableCap.h"

#include <algorithm>

namespace render {
namespace {
// `side` times cap / `over`, rounded down so that the result at the same ratio stays within the cap.
int Shrunk(int side, int over) {
    const long long scaled = static_cast<long long>(side) * kMaxDrawableSide / over;
    return static_cast<int>(std::max(1LL, scaled));
}
}  // namespace

PixelSize LargestWindowWithinDrawableCap(PixelSize points, PixelSize pixels) {
    const auto side = [](int point, int pixel) {
        return pixel > 0 && point > 0 ? Shrunk(point, pixel) : kMaxDrawableSide;
    };
    return {side(points.width, pixels.width), side(points.height, pixels.height)};
}

PixelSize ScaleWithinDrawableCap(PixelSize pixels) {
    const int longer = std::max(pixels.width, pixels.height);
    if (longer <= kMaxDrawableSide) return pixels;
    return {Shrunk(pixels.width, longer), Shrunk(pixels.height, longer)};
}

}  // namespace render
