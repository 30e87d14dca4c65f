#pragma once

namespace render {

// How much a device whose GPU may be slow draws: the buffer's pixels per CSS pixel (or window point), at
// most the device's pixel ratio and kCap (a phone's 3x costs more than it shows), lowered while frames come
// too slowly and raised again while they keep up (a drawing's cost goes with its pixels, the square of the
// scale); and the shadows, whose pass costs the same at any scale: they go off before the scale goes under
// kShadowsOffBelow, and come back last, once frames keep up at the highest scale.
class RenderScale {
  public:
    static constexpr double kCap = 2.0;
    static constexpr double kFloor = 0.5;
    static constexpr double kShadowsOffBelow = 1.0;
    // Below this many frames a second over a measure, the scale goes down; above kRaiseFps it goes up.
    static constexpr double kLowerFps = 24;
    static constexpr double kRaiseFps = 55;
    // A measure spans at least this long and this many frames.
    static constexpr double kMeasureSeconds = 1.0;
    static constexpr int kMeasureFrames = 3;

    explicit RenderScale(double deviceRatio);

    // After each drawn frame, the real time since the previous one; true when the scale or the shadows
    // changed (the buffer is to be sized again).
    bool AfterFrame(double seconds);
    double scale() const { return scale_; }
    bool shadows() const { return shadows_; }
    double highest() const { return highest_; }

  private:
    double highest_;
    double scale_;
    bool shadows_ = true;
    double measured_ = 0;
    int frames_ = 0;
    bool settling_ = false;  // the first measure after a change holds the resize's own frames
};

}  // namespace render
