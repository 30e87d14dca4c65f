#include "engine/GameObject.h"

#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->parent()) {
        if (!t->gameObject().active_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // Components that waited for activation get their Awake now.
    if (active && activeInHierarchy()) scene_->AwakeSubtree(*this);
    scene_->RefreshEnabledSubtree(*this);
}

void GameObject::Attach(std::shared_ptr<Component> component) {
    component->gameObject_ = this;
    component->destroyPending_ = destroyPending_;  // an object on its way out takes its newcomers along
    Component& ref = *component;
    components_.push_back(std::move(component));
    scene_->OnComponentAttached(ref);
}

}  // namespace engine
