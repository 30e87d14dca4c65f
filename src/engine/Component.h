#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Time;
class Input;
class Random;

// A behaviour attached to a scene object. The scene calls the steps in this order: Awake when the component
// is created (after its template is fully built), Start before its first frame, then Update and LateUpdate
// every frame while it is active and enabled. Pause and quit notifications reach every live component.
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
    bool IsActiveAndEnabled() const;
    // True once Destroy was called on this component or its object; it is removed at the end of the frame.
    bool IsBeingDestroyed() const { return destroyPending_; }

    // Timed routines owned by this component: they stop when it is destroyed.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Delayed calls by name: `name` identifies the call for CancelInvoke and IsInvoking.
    void Invoke(std::string_view name, float delaySeconds, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

  protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}
    // When the component becomes active and enabled (after Awake), and when it stops being so.
    virtual void OnEnable() {}
    virtual void OnDisable() {}

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject_ = nullptr;
    std::uint64_t order_ = 0;  // creation order: the order the scene calls components in
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool destroyFinished_ = false;  // OnDestroy has run; freed with the rest of this pass's destructions
    bool enableNotified_ = false;   // OnEnable ran and OnDisable has not yet
};

}  // namespace engine
