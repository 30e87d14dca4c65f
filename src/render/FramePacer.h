#pragma once

#include <chrono>

namespace render {

// The game loop's clock: measures each frame and, when the swap does not wait for the display, sleeps
// out the rest of the frame's time slot.
class FramePacer {
  public:
    // A frame that took longer (a stall, a breakpoint, a dragged window) counts as this long, so that
    // the simulation never takes one huge step.
    static constexpr float kMaxFrameTime = 1.0f / 15.0f;

    // Starts a frame; returns the time since the previous frame began, clamped to (0, kMaxFrameTime].
    // The first frame gets one frame slot of `framesPerSecond`.
    float BeginFrame(int framesPerSecond);
    // Starts a frame; returns the real seconds since the previous frame began, unclamped (0 the first
    // time): render/CatchUpSteps turns them into steps.
    double BeginFrameElapsed();
    // Sleeps until the frame's slot at `framesPerSecond` has passed.
    void WaitForSlot(int framesPerSecond);

    // The clamping alone, for tests.
    static float ClampFrameTime(double seconds, int framesPerSecond);

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point frameStart_{};
    Clock::time_point nextSlot_{};
    bool started_ = false;
};

}  // namespace render
