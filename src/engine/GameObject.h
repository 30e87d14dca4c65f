#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

// A scene object: a name, an active flag, a transform and its components. Owned by its scene.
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

    bool activeSelf() const { return active_; }
    // Active and every parent active: only such objects get frame updates.
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool IsBeingDestroyed() const { return destroyPending_; }
    // Kept when another scene loads. The game loads no other scene; the flag is recorded for completeness.
    void MarkDontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    // Physics layer, 0..31.
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Adds a component. Its Awake runs at once, unless the object is inactive or a template is being built
    // (then it runs when the object is first active and fully built).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    // The first component of class T (or derived from it), or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroyPending_) continue;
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
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  private:
    friend class Scene;
    void Attach(std::shared_ptr<Component> component);

    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    int layer_ = 0;
    bool active_ = true;
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
    bool destroyCollected_ = false;  // visited once by the end-of-frame destruction
};

}  // namespace engine
