#pragma once

#include <array>
#include <cstddef>

#include "engine/math/Vector2.h"

namespace engine {

enum class Key { A, G, M, Escape, Space, Count };

// What the player did this frame. A platform backend (SDL events, the headless runner, a test) feeds it
// before the frame; the scene clears it after the frame.
class Input {
  public:
    // The pointer (mouse button or touch) was released this frame.
    bool GetPointerUp() const { return pointerUp_; }
    Vector2 pointerPosition() const { return pointerPosition_; }
    bool GetKeyDown(Key key) const { return keysDown_[static_cast<std::size_t>(key)]; }

    void FeedPointerUp(Vector2 screenPosition) {
        pointerUp_ = true;
        pointerPosition_ = screenPosition;
    }
    void FeedPointerPosition(Vector2 screenPosition) { pointerPosition_ = screenPosition; }
    void FeedKeyDown(Key key) { keysDown_[static_cast<std::size_t>(key)] = true; }
    void EndFrame() {
        pointerUp_ = false;
        keysDown_.fill(false);
    }

  private:
    bool pointerUp_ = false;
    Vector2 pointerPosition_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> keysDown_{};
};

}  // namespace engine
