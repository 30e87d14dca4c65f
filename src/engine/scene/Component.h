#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/scene/Lifecycle.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Time;
class Input;
class Random;

// A behaviour attached to a scene object. Its steps, as the scene calls them:
//  - Awake once, when its object is first active in the hierarchy and its template is fully built. Creation
//    steps wait in a queue and run in the order objects were built or activated, after the pose is set;
//    one asked for inside Awake, OnEnable, OnDisable or OnDestroy runs after that step returns, never
//    inside it (see Activation).
//  - OnEnable right after Awake, and whenever it becomes active and enabled again (its object and every
//    parent active, and the component enabled); OnDisable whenever it stops being so: deactivation of its
//    object or a parent, SetEnabled(false), a move under an inactive parent, and destruction (just before
//    OnDestroy). Every OnEnable is matched by exactly one OnDisable, also when the scene ends (which calls
//    no other step: its objects are freed without OnDestroy).
//  - Start before its first frame update, the first time it is active and enabled at a frame's start.
//  - Update and LateUpdate every frame while it is active and enabled and not being destroyed.
//  - OnDestroy at the end of the frame in which it or its object was destroyed, if it ever woke.
//  - Pause and quit notifications reach every component that woke and is not being destroyed.
class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    const Time& time() const;
    const Input& input() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Between OnEnable and OnDisable: listed in the scene's ActiveComponents.
    bool IsActiveAndEnabled() const { return live_; }
    ComponentState state() const { return state_; }
    // True once Destroy was called on this component or its object; it is removed at the end of the frame.
    bool IsBeingDestroyed() const { return state_ >= ComponentState::Doomed; }

    // Timed routines owned by this component, resumed against its scene's clock. They stop when it is
    // destroyed or its object is deactivated. An inactive object cannot start one (an error is logged).
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Delayed calls by name: `name` identifies the call for CancelInvoke and IsInvoking. They survive
    // deactivation and end with the component.
    void Invoke(std::string_view name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The scene stops calling a step that a class leaves as it is here (a mine holds hundreds of thousands
    // of components that never update): these bodies only note that they were not overridden.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    // A class whose Update has nothing to do for a while says so: the scene stops calling it (from the
    // frame's end) until WakeUpdates, which takes it back in its place by creation order (from the next
    // frame's updates when called during them). Either may be called before the component is attached.
    void SleepUpdates();
    void WakeUpdates();

  private:
    friend class GameObject;
    friend class Scene;
    friend class Activation;
    friend class Destruction;
    friend class ComponentLists;
    friend class RoutineRunner;

    GameObject* gameObject_ = nullptr;
    ComponentState state_ = ComponentState::Built;
    bool enabled_ = true;
    bool live_ = false;           // OnEnable ran and OnDisable has not since
    bool updates_ = true;         // cleared when the base Update ran: the class has no Update of its own
    bool lateUpdates_ = true;     // the same for LateUpdate
    bool listed_ = false;         // in the scene's updaters, or about to be put back there
    std::uint64_t sequence_ = 0;  // creation order in its scene
    std::uint32_t routineCount_ = 0;
    std::size_t typeKey_ = 0;                   // its class, for the per-class lists
    std::vector<std::uint32_t> listPositions_;  // where it sits in each list of its class, while live
};

}  // namespace engine
