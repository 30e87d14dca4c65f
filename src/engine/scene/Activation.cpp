#include "engine/scene/Activation.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentLists.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/RoutineRunner.h"

namespace engine {

Activation::Activation(Scene& scene) : scene_(scene) {
    creationQueue_.reserve(256);
    pendingStart_.reserve(256);
    moved_.reserve(256);
}

void Activation::Attached(Component& c) {
    if (c.gameObject().IsBeingDestroyed()) {
        c.state_ = ComponentState::Destroyed;  // an object on its way out takes its newcomers along, unwoken
        return;
    }
    Refresh(c);
}

void Activation::HierarchyChanged(GameObject& object) {
    const Transform* parent = object.transform().parent();
    const std::size_t begin = moved_.size();
    MarkHierarchy(object, parent == nullptr || parent->gameObject().activeInHierarchy_);
    // Steps may change the hierarchy again: nested calls work above `end` and leave before this resumes.
    const std::size_t end = moved_.size();
    for (std::size_t i = begin; i < end; ++i) {
        Component& c = *moved_[i];
        if (!c.gameObject().activeInHierarchy_) scene_.routines().StopAll(c);
        Settle(c);
    }
    moved_.resize(begin);
    RunCreationQueue();
}

// Flags only, no steps: an object whose activity in the hierarchy is unchanged keeps its subtree as it is.
void Activation::MarkHierarchy(GameObject& object, bool parentActive) {
    const bool active = object.active_ && parentActive;
    if (active == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = active;
    for (const auto& c : object.components_) moved_.push_back(c.get());
    for (Transform* child : object.transform().children()) MarkHierarchy(child->gameObject(), active);
}

void Activation::Refresh(Component& c) {
    Settle(c);
    RunCreationQueue();
}

// Brings one component in line with its object and flags; creation steps only join the queue.
void Activation::Settle(Component& c) {
    const GameObject& object = c.gameObject();
    const bool wanted = c.enabled_ && object.activeInHierarchy_;
    switch (c.state_) {
        case ComponentState::Built:
            if (object.activeInHierarchy_ && !object.IsBeingDestroyed()) {
                c.state_ = ComponentState::Queued;
                creationQueue_.push_back(&c);
            }
            break;
        case ComponentState::Awake:
        case ComponentState::Started:
            if (wanted && !c.live_) {
                Enable(c);
            } else if (!wanted && c.live_) {
                Disable(c);
            }
            break;
        case ComponentState::Doomed:  // may still go quiet early, never comes back
            if (!wanted && c.live_) Disable(c);
            break;
        case ComponentState::Queued:
        case ComponentState::Destroyed:
            break;
    }
}

void Activation::Enable(Component& c) {
    c.live_ = true;
    scene_.lists().Add(c);
    if (c.state_ == ComponentState::Awake) pendingStart_.push_back(&c);
    StepScope step(*this);
    c.OnEnable();
}

void Activation::Disable(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    scene_.lists().Remove(c);
    StepScope step(*this);
    c.OnDisable();
}

void Activation::CloseBuild() {
    if (--buildDepth_ == 0) RunCreationQueue();
}

void Activation::RunCreationQueue() {
    // The running queue, the open build or the outermost step takes them in turn.
    if (creating_ || buildDepth_ > 0 || stepDepth_ > 0) return;
    creating_ = true;
    for (std::size_t i = 0; i < creationQueue_.size(); ++i) {  // creation steps append to it
        Component& c = *creationQueue_[i];
        if (c.state_ != ComponentState::Queued) continue;  // destroyed while it waited
        if (!c.gameObject().activeInHierarchy_) {
            c.state_ = ComponentState::Built;  // deactivated while it waited: the next activation queues it
            continue;
        }
        c.state_ = ComponentState::Awake;
        {
            StepScope step(*this);
            c.Awake();
        }
        Settle(c);  // OnEnable, unless Awake disabled, deactivated or destroyed it
    }
    creationQueue_.clear();
    creating_ = false;
}

void Activation::RunPendingStarts() {
    // Start may create components that start in the same pass.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        // One that went quiet since is queued again by its next enable step.
        if (c->state_ != ComponentState::Awake || !c->live_) continue;
        c->state_ = ComponentState::Started;
        c->Start();
    }
    pendingStart_.clear();
}

void Activation::ForgetDestroyed() {
    auto destroyed = [](const Component* c) { return c->state_ == ComponentState::Destroyed; };
    std::erase_if(creationQueue_, destroyed);
    std::erase_if(pendingStart_, destroyed);
}

}  // namespace engine
