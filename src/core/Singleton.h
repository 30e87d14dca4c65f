#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/ClassRegistry.h"
#include "engine/base/TypeName.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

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
        // Read every frame, many times: the live instance without touching the weak pointer's counts.
        if (const Slot& slot = RegisteredSlot(); slot.live != nullptr && !slot.instance.expired())
            return *slot.live;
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
        T* live = nullptr;  // what `instance` points to while it has not expired
    };
    // The current registry's slot, its address kept while that registry's serial holds.
    static Slot& RegisteredSlot() {
        static std::uint64_t cachedSerial = 0;  // no registry's
        static Slot* cached = nullptr;
        engine::ClassRegistry& registry = engine::ClassRegistry::Current();
        if (registry.serial() != cachedSerial) {
            cached = &registry.Slot<Slot>();
            cachedSerial = registry.serial();
        }
        return *cached;
    }
    static std::weak_ptr<T>& Registered() { return RegisteredSlot().instance; }

    static void Register(T& instance) {
        Slot& slot = RegisteredSlot();
        slot.instance = std::static_pointer_cast<T>(instance.shared_from_this());
        slot.live = &instance;
    }
};
