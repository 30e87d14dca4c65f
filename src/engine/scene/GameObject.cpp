/*
 * Records changes to a scene object on the object itself first and then reports them to its scene,
 * whose activation path carries out what follows from them.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/scene/Activation.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
    if (!LayerMask::IsValid(layer)) {
        Log::Error("Layer " + std::to_string(layer) + " of " + name_ + " is outside 0..31");
        return;
    }
    layer_ = static_cast<std::uint8_t>(layer);
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    // Only the object's own flag; activeInHierarchy_ is left to HierarchyChanged.
    active_ = active;
    scene_->activation().HierarchyChanged(*this);
}

void GameObject::Attach(std::shared_ptr<Component> component, std::size_t typeKey) {
    // Owner and class key are set before the scene hears of the component, because its Awake may
    // run before OnComponentAttached returns.
    component->gameObject_ = this;
    component->typeKey_ = typeKey;
    // Taken before the move, which leaves the pointer null.
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->OnComponentAttached(ref);
}

}  // namespace engine
