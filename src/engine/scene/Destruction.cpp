/*
 * Ends objects and components in two stages: marking changes only states and queues, and Run later
 * does the work in passes of collecting, finishing and freeing. Doomed objects are found by
 * scanning the scene's objects for their state, while components destroyed alone wait in
 * destroyed_. Callbacks run while finishing, and the scene gives up its ownership only in Free, so
 * the raw pointers a pass holds stay valid through its callbacks.
 */
#include "engine/scene/Destruction.h"

#include <algorithm>

#include "engine/graphics/MeshGrid.h"
#include "engine/scene/Activation.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/DelayedCalls.h"
#include "engine/time/RoutineRunner.h"

namespace engine {

Destruction::Destruction(Scene& scene) : scene_(scene) {
    destroyed_.reserve(64);
    finishing_.reserve(64);
    dying_.reserve(64);
}

// A component that never woke skips Doomed, so Finish calls neither Disable nor OnDestroy on it.
// Marking one a second time changes nothing.
void Destruction::Doom(Component& c) {
    switch (c.state_) {
        case ComponentState::Built:
        case ComponentState::Queued:
            c.state_ = ComponentState::Destroyed;  // never woke: nothing to call
            break;
        case ComponentState::Awake:
        case ComponentState::Started:
            c.state_ = ComponentState::Doomed;
            break;
        case ComponentState::Doomed:
        case ComponentState::Destroyed:
            break;
    }
}

void Destruction::Doom(GameObject& object) {
    // Makes Run do another pass, also when an OnDestroy dooms something in the middle of one.
    objectsDoomed_ = true;
    if (object.state_ == ObjectState::Alive) object.state_ = ObjectState::Doomed;
    for (const auto& c : object.components_) Doom(*c);
    for (Transform* child : object.transform().children()) Doom(child->gameObject());
}

void Destruction::Destroy(GameObject& object) {
    if (object.IsBeingDestroyed()) return;
    Doom(object);
}

void Destruction::Destroy(Component& component) {
    if (component.IsBeingDestroyed()) return;
    Doom(component);
    // One that never woke is already Destroyed here, but is queued all the same so that Free takes
    // it out of its object.
    destroyed_.push_back(&component);
}

// The object and its children as they are now.
void Destruction::Collect(GameObject& object) {
    // When a child stands before its parent in the scene's objects, the scan collects it first and
    // the parent's walk meets it again here. Without this check it would enter dying_ twice.
    if (object.state_ == ObjectState::Destroyed) return;
    object.state_ = ObjectState::Destroyed;
    // Catches components added after the object was doomed.
    for (const auto& c : object.components_) Doom(*c);
    dying_.push_back(&object);
    for (Transform* child : object.transform().children()) Collect(child->gameObject());
}

void Destruction::Finish(Component& c) {
    if (c.state_ == ComponentState::Doomed) {
        // Set before any callback, so a Destroy on this component from inside OnDisable or
        // OnDestroy returns at once.
        c.state_ = ComponentState::Destroyed;
        scene_.activation().Disable(c);
        Activation::StepScope step(scene_.activation());
        c.OnDestroy();
    }
    // After OnDestroy: what it started or scheduled on itself ends too.
    scene_.routines().StopAll(c);
    scene_.delayedCalls().CancelAll(c);
}

void Destruction::Run() {
    // A call from inside an OnDestroy leaves the work to the loop already running.
    if (running_) return;
    running_ = true;
    while (objectsDoomed_ || !destroyed_.empty()) {
        // Cleared before the scan: a mark made later in this pass must survive to the loop's test.
        objectsDoomed_ = false;
        finishing_.clear();
        // Leaves destroyed_ empty for requests made by callbacks, so finishing_ does not change
        // while it is walked.
        finishing_.swap(destroyed_);
        dying_.clear();
        auto& objects = scene_.objects_;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->state_ == ObjectState::Doomed) Collect(*objects[i]);
        }
        // A component whose object was doomed meanwhile goes with its object.
        for (Component* c : finishing_) {
            if (c->gameObject().state_ == ObjectState::Alive) Finish(*c);
        }
        for (std::size_t i = 0; i < dying_.size(); ++i) {
            const auto& components = dying_[i]->components_;  // an OnDestroy may add to it
            // By index, with the size read each time: an added component may move the vector's
            // storage, and this loop reaches it too.
            for (std::size_t j = 0; j < components.size(); ++j) Finish(*components[j]);
        }
        Free();
    }
    running_ = false;
}

void Destruction::Free() {
    // Every raw reference goes before the memory does.
    const auto destroyed = [](const Component* c) { return c->state_ == ComponentState::Destroyed; };
    std::erase_if(scene_.components_, destroyed);
    std::erase_if(scene_.updaters_, destroyed);
    std::erase_if(scene_.lateUpdaters_, destroyed);
    std::erase_if(scene_.wokenUpdaters_, destroyed);
    if (MeshGrid* grid = scene_.meshGridIfAny()) grid->ForgetDestroyed();
    scene_.activation().ForgetDestroyed();
    for (Component* c : finishing_) {
        GameObject& owner = c->gameObject();
        if (owner.state_ == ObjectState::Destroyed) continue;  // freed with its object
        if (c->state_ != ComponentState::Destroyed) continue;  // object doomed meanwhile: goes with it
        std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
    }
    for (GameObject* o : dying_) {
        Transform& t = o->transform();
        // Only a surviving parent needs its child list corrected; links between two dying objects
        // go with them.
        if (t.parent() != nullptr && t.parent()->gameObject().state_ != ObjectState::Destroyed)
            t.DetachFromParent();
        // A child added during OnDestroy was not collected: it outlives its parent as a doomed root.
        for (std::size_t i = 0; i < t.children().size();) {
            Transform* child = t.children()[i];
            if (child->gameObject().state_ == ObjectState::Destroyed) {
                ++i;
            } else {
                // Detaching removes entry i and the next child slides into its place, so i stays.
                // Doom then sets objectsDoomed_, and Run's next pass takes this child.
                child->DetachFromParent();
                Doom(child->gameObject());
            }
        }
    }
    std::erase_if(scene_.objects_, [](const auto& o) { return o->state_ == ObjectState::Destroyed; });
}

}  // namespace engine
