#include "render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace render {
namespace {
// Steps of a twentieth: a buffer is not sized again for a change nobody sees.
double Rounded(double scale) {
    return std::floor(scale * 20 + 1e-9) / 20;
}
}  // namespace

RenderScale::RenderScale(double deviceRatio)
    : highest_(std::clamp(deviceRatio > 0 ? deviceRatio : 1.0, kFloor, kCap)), scale_(highest_) {}

bool RenderScale::AfterFrame(double seconds) {
    if (!(seconds > 0)) return false;
    measured_ += seconds;
    ++frames_;
    if (measured_ < kMeasureSeconds || frames_ < kMeasureFrames) return false;
    const double fps = frames_ / measured_;
    measured_ = 0;
    frames_ = 0;
    if (settling_) {
        settling_ = false;
        return false;
    }
    double next = scale_;
    bool shadows = shadows_;
    if (fps < kLowerFps) {
        // Aim a little above the threshold: the pixels go with the square of the scale.
        next = std::min(Rounded(scale_ * std::sqrt(fps / (kLowerFps + 8))), scale_ - 0.05);
        if (shadows && next < kShadowsOffBelow) {
            shadows = false;
            next = std::min(scale_, kShadowsOffBelow);
        }
    } else if (fps > kRaiseFps) {
        if (scale_ < highest_)
            next = Rounded(scale_ + 0.25);
        else
            shadows = true;
    }
    next = std::clamp(next, kFloor, highest_);
    if (next == scale_ && shadows == shadows_) return false;
    scale_ = next;
    shadows_ = shadows;
    settling_ = true;
    return true;
}

}  // namespace render
