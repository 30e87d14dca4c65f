#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class RoutineRunner;
class DelayedCalls;
class PhysicsWorld;

// The world: every scene object, the frame clock, input and random numbers, and the frame loop.
//
// One frame (Step): pending Start steps, every Update, every LateUpdate, delayed calls that are due,
// timed routines, the frame systems (physics), then the destructions asked for during the frame.
class Scene {
  public:
    explicit Scene(std::uint64_t randomSeed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that class-level accessors look in (the last one constructed that is still alive).
    static Scene& Current();
    static bool HasCurrent();

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // A copy of the template, built in full before any of its components' Awake runs.
    GameObject& Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
    GameObject& Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // While a build scope lives, new components wait for their Awake; when the outermost scope ends they
    // all run, in creation order. The scene builder wraps the whole scene in one, like a scene load.
    class BuildScope {
      public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Scene& scene_;
        std::size_t firstPending_;  // this scope's components start here in the pending list
    };

    // Takes effect at the end of the frame (or at the next FlushDestroyed outside a frame). Destroying an
    // object destroys its children as they are at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Outside a frame only; inside one the frame's own end does it.
    void FlushDestroyed();
    bool inFrame() const { return inFrame_; }

    void Step(float deltaTime);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    void AddSystem(std::unique_ptr<FrameSystem> system);
    // Systems step in phase order, in the order they were added within a phase.
    void AddSystem(FramePhase phase, std::unique_ptr<FrameSystem> system);
    // The scene's physics world, made (and stepped in the physics phase) on first use.
    PhysicsWorld& physics();

    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_) {
            if (c->destroyPending_ || !c->gameObject().activeInHierarchy()) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Component* c : components_) {
            if (c->destroyPending_ || !c->gameObject().activeInHierarchy()) continue;
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        }
        return found;
    }
    GameObject* Find(std::string_view name) const;
    std::size_t objectCount() const { return objects_.size(); }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Random& random() { return random_; }
    RoutineRunner& routines() { return *routines_; }
    DelayedCalls& delayedCalls() { return *delayedCalls_; }

  private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    void RefreshEnabled(Component& component);
    void RefreshEnabledSubtree(GameObject& object);
    void OnComponentAttached(Component& component);
    void AwakeIfReady(Component& component);
    void AwakeSubtree(GameObject& object);
    void RunPendingStarts();
    bool CanRun(const Component& c) const;
    void MarkForDestruction(GameObject& object);
    void CollectDoomed(GameObject& object);
    void FinishDestruction(Component& component);
    void DestroyPending();

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // every live component, in creation order
    std::vector<Component*> pendingAwake_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startScratch_;
    bool objectsDoomed_ = false;  // some object waits for the end of the frame
    std::vector<Component*> destroyComponents_;
    std::vector<Component*> componentScratch_;  // reused so that a frame that destroys allocates nothing
    std::vector<GameObject*> doomedScratch_;
    std::vector<std::pair<FramePhase, std::unique_ptr<FrameSystem>>> systems_;
    PhysicsWorld* physics_ = nullptr;  // one of systems_
    std::unique_ptr<RoutineRunner> routines_;
    std::unique_ptr<DelayedCalls> delayedCalls_;
    Time time_;
    Input input_;
    Random random_;
    std::uint64_t nextOrder_ = 0;
    int buildDepth_ = 0;
    bool inFrame_ = false;
};

}  // namespace engine
