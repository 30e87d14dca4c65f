#pragma once

namespace engine {

// Frame time as the game sees it. The scene advances it by the step it is given. Scene time is kept in
// double: a game left open for days must still count half a second as thirty frames.
class Time {
  public:
    float deltaTime() const { return deltaTime_; }
    // Scene time at the start of the current frame, in seconds since the scene began.
    double time() const { return time_; }
    double timeAsDouble() const { return time_; }
    long long frameCount() const { return frameCount_; }

  private:
    friend class Scene;
    void BeginFrame(float dt) {
        deltaTime_ = dt;
        time_ += dt;
        ++frameCount_;
    }
    float deltaTime_ = 0;
    double time_ = 0;
    long long frameCount_ = 0;
};

}  // namespace engine
