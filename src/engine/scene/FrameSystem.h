#pragma once

#include <cstddef>

namespace engine {

class Scene;

// When in the frame a system steps. Every phase comes after the components' updates, delayed calls and
// routines, and before the end-of-frame destruction, in this order.
enum class FramePhase { Physics, Animation, BeforeDraw };
inline constexpr std::size_t kFramePhaseCount = 3;

// A service the scene steps once per frame in its phase: physics, animation, and anything else that works
// on the whole scene at once. Systems know the scene; components never see them.
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void Step(Scene& scene, float deltaTime) = 0;
};

}  // namespace engine
