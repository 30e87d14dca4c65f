#pragma once

namespace engine {

// Frame time as the game sees it. The scene advances it by the step it is given.
class Time {
  public:
    float deltaTime() const { return deltaTime_; }
    // Scene time at the start of the current frame, in seconds since the scene began.
    float time() const { return time_; }
    double timeAsDouble() const { return time_; }
    long long frameCount() const { return frameCount_; }

  private:
    friend class Scene;
    void BeginFrame(float dt) {
        deltaTime_ = dt;
        elapsed_ += dt;
        time_ = static_cast<float>(elapsed_);
        ++frameCount_;
    }
    float deltaTime_ = 0;
    float time_ = 0;
    double elapsed_ = 0;  // accumulated in double so long runs do not drift
    long long frameCount_ = 0;
};

}  // namespace engine
