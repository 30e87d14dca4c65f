#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Scene;

// The one path through which components come alive and go quiet. Adding a component, SetActive, SetParent,
// SetEnabled, pool take and return (which activate and deactivate) and destruction all end here. It queues
// creation steps (Awake) and runs them in order; it calls enable and disable steps and keeps the scene's
// active lists; it queues start steps; it stops the routines of objects that are deactivated.
//
// Creation steps never nest inside the steps of this path (Awake, OnEnable, OnDisable, OnDestroy): one
// asked for there waits until that step returns. Asked for anywhere else (a frame update, a routine, the
// game's own setup code) the queue runs before the call that filled it returns, so Instantiate hands back
// an awake object.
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
    // A step of this path is running.
    bool inStep() const { return stepDepth_ > 0; }

    // Brackets one step of this path; the creation queue runs when the outermost one ends.
    class StepScope {
      public:
        explicit StepScope(Activation& activation) : activation_(activation) { ++activation_.stepDepth_; }
        ~StepScope() {
            if (--activation_.stepDepth_ == 0) activation_.RunCreationQueue();
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

      private:
        Activation& activation_;
    };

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
