#pragma once

#include <cstdint>

namespace engine {

// Where a component is in its life. It only ever moves down this list (Queued may fall back to Built when
// its object is deactivated before its turn).
enum class ComponentState : std::uint8_t {
    Built,      // attached; waits for its object to be active in the hierarchy and for its build to end
    Queued,     // in the creation queue: Awake runs at its turn
    Awake,      // Awake ran; Start runs before its first frame update while it is active and enabled
    Started,    // Start ran; gets frame updates while it is active and enabled
    Doomed,     // Destroy was asked after it woke: OnDisable and OnDestroy run at the end of the frame
    Destroyed,  // finished (or destroyed before it ever woke): freed by the end-of-frame destruction
};

// Where a scene object is in its life.
enum class ObjectState : std::uint8_t {
    Alive,
    Doomed,     // Destroy was asked for it or a parent: it goes at the end of the frame
    Destroyed,  // taken by the end-of-frame destruction: its components finish, then it is freed
};

}  // namespace engine
