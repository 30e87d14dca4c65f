#pragma once

namespace render {

// The drawing buffer's pixels per CSS pixel (or window point) on a device whose GPU may be slow: at most
// the device's pixel ratio and kCap (a phone's 3x costs more than it shows), lowered while frames come too
// slowly and raised again while they keep up. A drawing's cost goes with its pixels, the square of the
// scale.
class RenderScale {
  public:
    static constexpr double kCap = 2.0;
    static constexpr double kFloor = 0.5;
    // Below this many frames a second over a measure, the scale goes down; above kRaiseFps it goes up.
    static constexpr double kLowerFps = 28;
    static constexpr double kRaiseFps = 55;
    // A measure spans at least this long and this many frames.
    static constexpr double kMeasureSeconds = 1.0;
    static constexpr int kMeasureFrames = 3;

    explicit RenderScale(double deviceRatio);

    // After each drawn frame, the real time since the previous one; true when the scale changed (the
    // buffer is to be sized again).
    bool AfterFrame(double seconds);
    double scale() const { return scale_; }
    double highest() const { return highest_; }

  private:
    double highest_;
    double scale_;
    double measured_ = 0;
    int frames_ = 0;
    bool settling_ = false;  // the first measure after a change holds the resize's own frames
};

}  // namespace render
