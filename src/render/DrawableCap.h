#pragma once

namespace render {

// The largest side of a drawing buffer the game asks for. Drivers commonly allow viewports and
// renderbuffers this large and no larger, and a window's buffers far beyond it (32,767 pixels square, 4 GiB
// a buffer) crash inside the driver.
inline constexpr int kMaxDrawableSide = 16384;

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The largest window, in points, whose drawable stays within the cap on each side, at the pixels per point
// of a window of `points` whose drawable is `pixels` (a high-density display has more than one).
PixelSize LargestWindowWithinDrawableCap(PixelSize points, PixelSize pixels);

// A drawing buffer within the cap, both sides scaled by one factor: a picture stretched over the same area
// (the page's canvas) keeps its shape. Never below one pixel a side.
PixelSize ScaleWithinDrawableCap(PixelSize pixels);

}  // namespace render
