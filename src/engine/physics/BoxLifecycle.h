#pragma once

#include <cstddef>
#include <vector>

// A box's record from the collider's first enable to its end: made, enabled and disabled, and rebuilt
// whenever the game changes the collider or its body. Changes wait in a queue until the next step or ray,
// so that a frame's many changes to one box cost one rebuild.
namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace engine::physics_detail {

class BulletBridge;
class FreeFlight;
class WakeRules;
struct RecordTable;

class BoxLifecycle {
  public:
    BoxLifecycle(RecordTable& records, BulletBridge& bullet, FreeFlight& flight, WakeRules& wakes);

    // Room for `capacity` boxes in every list, so that the steps never allocate.
    void Grow(std::size_t capacity);

    int Register(BoxCollider& collider);
    void Link(int id, Rigidbody& body);
    void MarkDirty(int id);
    void Enable(int id);
    // At once, so that rays later in the frame miss it.
    void Disable(int id);
    void Release(int id);
    // The world is going: every box and body forgets it.
    void ReleaseAll();

    // Rebuilds the queued records, then checks the bodies the game put to rest.
    void FlushDirty();
    // Makes the record match the component: kind, size, settings, and the pose if the game moved it;
    // Bullet's object follows when the box next joins. A dynamic body wakes (whatever the game changed may
    // set it moving) unless the game put it to rest.
    void Rebuild(int id);

  private:
    RecordTable& records_;
    BulletBridge& bullet_;
    FreeFlight& flight_;
    WakeRules& wakes_;
    std::vector<int> dirty_;
};

}  // namespace engine::physics_detail
