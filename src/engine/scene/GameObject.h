#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Lifecycle.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeKey.h"

namespace engine {

class Scene;

// A scene object: a name, a layer, an active flag, a transform and its components. Owned by its scene.
class GameObject : public std::enable_shared_from_this<GameObject> {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // One of 32 layers (0..31), for physics rays and collision groups; the game names them.
    int layer() const { return layer_; }
    // A number outside 0..31 is refused with an error in the log.
    void SetLayer(int layer);

    bool activeSelf() const { return active_; }
    // Active and every parent active: only such objects get frame updates.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Goes through the scene's activation path: creation steps for what never woke, enable and disable
    // steps for the components below, routines of deactivated objects stopped.
    void SetActive(bool active);

    ObjectState state() const { return state_; }
    bool IsBeingDestroyed() const { return state_ != ObjectState::Alive; }
    // Kept when another scene loads. The game loads no other scene; the flag is recorded for completeness.
    void MarkDontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

    // Adds a component. Its Awake joins the creation queue once the object is active in the hierarchy and
    // no template build is open; outside creation steps the queue runs before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), TypeKeys::Of<T>());
        return ref;
    }

    // The first component of class T (or derived from it), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->IsBeingDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    // The first component of class T on this object or its children, depth first.
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children()) {
            if (auto* t = child->gameObject().GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    // The first component of class T on this object or the nearest of its parents that has one.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
            if (auto* found = t->gameObject().GetComponent<T>()) return found;
        }
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  private:
    friend class Scene;
    friend class Activation;
    friend class Destruction;
    void Attach(std::shared_ptr<Component> component, std::size_t typeKey);

    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    ObjectState state_ = ObjectState::Alive;
    bool active_ = true;
    bool activeInHierarchy_ = true;  // kept by the activation path
    bool dontDestroyOnLoad_ = false;
    std::uint8_t layer_ = 0;
};

}  // namespace engine
