#pragma once

namespace engine {

class Scene;

enum class FramePhase { Physics, Animation, BeforeDraw };

// A service the scene steps once per frame after the components' updates: physics, animation, and later
// anything else that works on the whole scene at once. Systems know the scene; components never see them.
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void Step(Scene& scene, float deltaTime) = 0;
};

}  // namespace engine
