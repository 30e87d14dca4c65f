#pragma once

#include <vector>

namespace engine {

class Component;
class GameObject;
class Scene;

// Destruction at the end of the frame. Destroy only marks; Run finishes what was marked (OnDisable if it
// was active and enabled, then OnDestroy if it ever woke, then its routines and delayed calls end) and frees
// it. An OnDestroy may destroy, create or re-parent more: Run repeats until nothing is marked.
class Destruction {
  public:
    explicit Destruction(Scene& scene);
    Destruction(const Destruction&) = delete;
    Destruction& operator=(const Destruction&) = delete;

    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Marks the object and its subtree as it is now; used for objects created or moved under a doomed one.
    void Doom(GameObject& object);
    void Run();
    bool running() const { return running_; }

  private:
    static void Doom(Component& c);
    void Collect(GameObject& object);
    void Finish(Component& c);
    void Free();

    Scene& scene_;
    std::vector<Component*> destroyed_;  // components destroyed alone
    std::vector<Component*> finishing_;  // this pass's share of them
    std::vector<GameObject*> dying_;     // objects this pass frees
    bool objectsDoomed_ = false;
    bool running_ = false;
};

}  // namespace engine
