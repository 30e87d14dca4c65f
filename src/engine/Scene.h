#pragma once

#include <array>
#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/ComponentLists.h"
#include "engine/FrameSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Activation;
class Destruction;
class RoutineRunner;
class DelayedCalls;
class PhysicsWorld;
class FeedbackPlayer;
class MeshGrid;

// The world: every scene object, the frame clock, input and random numbers, and the frame loop.
//
// One frame (Step): pending Start steps, every Update, every LateUpdate, delayed calls that are due, timed
// routines, the frame systems of the Physics, Animation and BeforeDraw phases, then the destructions asked
// for during the frame.
class Scene {
  public:
    explicit Scene(std::uint64_t randomSeed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that class-level accessors look in: the one whose step, build or quit runs (or that a
    // CurrentScope names), otherwise the last one constructed that is still alive.
    static Scene& Current() {
        assert(current_ != nullptr && "no scene exists");
        return *current_;
    }
    static bool HasCurrent() { return current_ != nullptr; }

    // While it lives, `scene` is the current one: a game's owner steps, saves or reads its game in one, so
    // that another game alive beside it is never read.
    class CurrentScope {
      public:
        explicit CurrentScope(Scene& scene);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;
    };

    // This game's class-level state: its single instances, channels and the slots of the classes above.
    ClassRegistry& registry() { return registry_; }

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // A copy of the template, built and placed in full before any of its components' Awake runs.
    GameObject& Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
    GameObject& Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // While a build scope lives, creation steps wait; when the outermost scope ends they run, in the order
    // the components were built. The scene builder wraps the whole scene in one, like a scene load.
    class BuildScope {
      public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Scene& scene_;
        CurrentScope entered_;
    };

    // Takes effect at the end of the frame (or at the next FlushDestroyed outside a frame). Destroying an
    // object destroys its children as they are at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // Outside a frame and outside engine steps only; otherwise the frame's end or the next flush does it.
    void FlushDestroyed();
    bool inFrame() const { return inFrame_; }

    void Step(float deltaTime);
    // The start steps still waiting, run outside a frame: start-up is complete even if no frame follows.
    void RunPendingStarts();
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Systems step in their phase's turn, in the order they were added to it.
    void AddSystem(FramePhase phase, std::unique_ptr<FrameSystem> system);
    // Adds to the Physics phase.
    void AddSystem(std::unique_ptr<FrameSystem> system) { AddSystem(FramePhase::Physics, std::move(system)); }
    // The scene's physics world, made (and stepped in the physics phase) on first use.
    PhysicsWorld& physics();
    // Its mesh renderers by height, made on first use (by the renderer: a headless game has none).
    MeshGrid& meshGrid();
    MeshGrid* meshGridIfAny() const { return meshGrid_.get(); }

    // The active and enabled components of class T (and classes derived from it), kept up to date by the
    // enable and disable steps: no search and no allocation once the list exists. The order is not the
    // creation order. The list changes when game code enables or disables components, so a walk that calls
    // game code walks by index. Components destroyed this frame stay in it until the end of the frame.
    template <class T>
    const std::vector<T*>& ActiveComponents() {
        return lists_.Of<T>(components_);
    }

    // Setup searches, with a cast per component: active objects' components that are not being destroyed.
    template <class T>
    T* FindObjectOfType() const {
        for (Component* c : components_) {
            if (c->IsBeingDestroyed() || !c->gameObject().activeInHierarchy()) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Component* c : components_) {
            if (c->IsBeingDestroyed() || !c->gameObject().activeInHierarchy()) continue;
            if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
        }
        return found;
    }
    // The active feedback players with a text in the air, in the order they began to show one: what the
    // renderer draws of them, without walking the idle ones (every cell has one).
    const std::vector<FeedbackPlayer*>& showingFeedback() const { return showingFeedback_; }
    GameObject* Find(std::string_view name) const;
    std::size_t objectCount() const { return objects_.size(); }
    // Components the frame still calls Update on (those not yet known to have none of their own).
    std::size_t updatingCount() const { return updaters_.size(); }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Random& random() { return random_; }
    RoutineRunner& routines() { return *routines_; }
    DelayedCalls& delayedCalls() { return *delayedCalls_; }

    // Watched transforms whose world pose changed since the physics world last took them (see
    // Transform::Watch).
    std::vector<Transform*>& watchedMoves() { return watchedMoves_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class Activation;
    friend class Destruction;
    friend class FeedbackPlayer;
    Activation& activation() { return *activation_; }
    ComponentLists& lists() { return lists_; }
    void OnComponentAttached(Component& component);
    void ParentChanged(GameObject& object);
    // A component turned out to have no Update (or LateUpdate) of its own: neither has any other of its
    // class, listed or to come. Such ones are dropped after this frame.
    void ForgetIdleUpdaters(const Component& c, bool late);
    // A component put its updates to sleep.
    void ForgetIdleUpdaters() { idleUpdatersFound_ = true; }
    void DropIdleUpdaters();
    void WakeUpdater(Component& c);
    void ListWokenUpdaters();
    bool CanRun(const Component& c) const { return c.state_ == ComponentState::Started && c.live_; }
    void EndScene();
    static void ChooseCurrent();

    static inline Scene* current_ = nullptr;
    ClassRegistry registry_;                // first: it outlives everything the objects may reach
    std::vector<Transform*> watchedMoves_;  // before the objects: it outlives their transforms
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // every component not yet freed, in creation order
    // Those of them that may have a frame update or late frame update of their own, in creation order.
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> wokenUpdaters_;  // to go back into updaters_ in their place
    bool idleUpdatersFound_ = false;
    // By class key: bit 0 no Update of its own, bit 1 no LateUpdate.
    std::vector<std::uint8_t> idleClasses_;
    std::uint64_t nextSequence_ = 0;
    ComponentLists lists_;
    std::vector<FeedbackPlayer*> showingFeedback_;
    std::array<std::vector<std::unique_ptr<FrameSystem>>, kFramePhaseCount> systems_;
    PhysicsWorld* physics_ = nullptr;  // one of the Physics phase's systems
    Time time_;
    Input input_;
    Random random_;
    std::unique_ptr<RoutineRunner> routines_;
    std::unique_ptr<DelayedCalls> delayedCalls_;
    std::unique_ptr<Activation> activation_;
    std::unique_ptr<MeshGrid> meshGrid_;
    std::unique_ptr<Destruction> destruction_;
    bool inFrame_ = false;
    int callDepth_ = 0;  // pause or quit notifications, or a routine's first part, running
};

}  // namespace engine
