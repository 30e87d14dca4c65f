#pragma once

namespace render {

// How a drawn frame's real time becomes simulation steps: a slow device draws fewer frames, not a slower
// game. Time up to kMaxStep is one step; more is split into equal steps of at most kMaxStep, up to
// kMaxSteps of them; beyond that (a stall, a breakpoint, a dragged window) the rest is dropped.
class CatchUpSteps {
  public:
    // The longest step the world takes (its physics and its routines stay fine-grained).
    static constexpr float kMaxStep = 1.0f / 15.0f;
    // The most steps a frame: real time is kept down to 15 / 8 drawn frames a second.
    static constexpr int kMaxSteps = 8;

    struct Plan {
        int count = 1;
        float step = 0;      // each step's length
        double dropped = 0;  // real seconds the world does not live through
    };
    // For `elapsed` seconds since the last frame began; an elapsed time that is not positive (the first
    // frame, a clock that went back) is one frame slot of `framesPerSecond`.
    static Plan For(double elapsed, int framesPerSecond);
};

}  // namespace render
