#pragma once

#include <memory>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/TypeName.h"

// Base of the components the game has exactly one of. `T::Instance()` finds or creates the one instance, so
// components need not care in which order the scene creates them. The registered instance is the current
// game's (kept in its scene's registry): another game alive in the process has its own.
template <class T>
class Singleton : public engine::Component {
  public:
    // When this becomes the registered instance: detach it from its parent and keep it across scene loads.
    bool _dontDestroyOnLoad = true;
    // Read on the registered instance when a duplicate appears: true removes the duplicate's whole object,
    // false only the duplicate component.
    bool _destoroyCloneObj = false;

    static T& Instance() {
        if (auto live = Registered().lock()) return *live;
        engine::Scene& scene = engine::Scene::Current();
        T* found = scene.FindObjectOfType<T>();
        if (found == nullptr) {
            // Registered before its Awake runs, so that Awake finds itself and does nothing more.
            engine::Scene::BuildScope scope(scene);
            auto& object = scene.CreateGameObject("Singleton:" + engine::ShortTypeName<T>());
            found = &object.template AddComponent<T>();
            Register(*found);
        } else {
            Register(*found);
        }
        found->InitializationSingleton();
        return *found;
    }

    // True while a live instance is registered (reading Instance would not create one).
    static bool HasInstance() { return !Registered().expired(); }

    virtual void InitializationSingleton() {}
    virtual void DestroySingleton() {}

  protected:
    // Registration at creation. Classes with a creation step of their own override this and are registered
    // by the first read of Instance instead.
    void Awake() override {
        auto registered = Registered().lock();
        if (!registered) {
            Register(Self());
            if (_dontDestroyOnLoad) {
                transform().SetParent(nullptr, true);
                gameObject().MarkDontDestroyOnLoad();
            }
            Self().InitializationSingleton();
        } else if (registered.get() != &Self()) {
            if (registered->_destoroyCloneObj) {
                scene().Destroy(gameObject());
            } else {
                scene().Destroy(*this);
            }
        }
    }

    void OnDestroy() override {
        if (Registered().lock().get() == &Self()) Self().DestroySingleton();
    }

  private:
    T& Self() { return static_cast<T&>(*this); }

    struct Slot {
        std::weak_ptr<T> instance;
    };
    static std::weak_ptr<T>& Registered() { return engine::ClassRegistry::Current().Slot<Slot>().instance; }

    static void Register(T& instance) {
        Registered() = std::static_pointer_cast<T>(instance.shared_from_this());
    }
};
