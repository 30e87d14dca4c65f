#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Scene;

// The one path through which components come alive and go quiet. Adding a component, SetActive, SetParent,
// SetEnabled, pool take and return (which activate and deactivate) and destruction all end here. It queues
// creation steps (Awake) and runs them in order, never one inside another; it calls enable and disable
// steps and keeps the scene's active lists; it queues start steps; it stops the routines of objects that
// are deactivated.
class Activation {
  public:
    explicit Activation(Scene& scene);
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;

    // A component was attached to an object.
    void Attached(Component& c);
    // An object's own active flag or its parent changed: settles the object and everything below it.
    void HierarchyChanged(GameObject& object);
    // A component's enabled flag or lifecycle state changed.
    void Refresh(Component& c);
    // The component leaves the active lists now (destruction, and the end of the scene).
    void Disable(Component& c);

    // While a build is open, creation steps wait; the outermost build's end runs them.
    void OpenBuild() { ++buildDepth_; }
    void CloseBuild();

    // At a frame's start: Start for every component that woke and is active and enabled.
    void RunPendingStarts();
    // Drops destroyed components from the queues before their memory goes.
    void ForgetDestroyed();
    // A creation, enable or disable step is running.
    bool inStep() const { return stepDepth_ > 0; }

  private:
    void Settle(Component& c);
    void MarkHierarchy(GameObject& object, bool parentActive);
    void Enable(Component& c);
    void RunCreationQueue();

    Scene& scene_;
    std::vector<Component*> creationQueue_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> moved_;  // components whose object changed activity; nested calls stack up
    int buildDepth_ = 0;
    int stepDepth_ = 0;
    bool creating_ = false;
};

}  // namespace engine
