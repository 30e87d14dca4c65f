#include "engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/DelayedCalls.h"
#include "engine/RoutineRunner.h"

namespace engine {
namespace {
Scene* g_current = nullptr;
}

Scene::Scene(std::uint64_t randomSeed)
    : routines_(std::make_unique<RoutineRunner>()),
      delayedCalls_(std::make_unique<DelayedCalls>()),
      random_(randomSeed),
      previousCurrent_(g_current) {
    g_current = this;
    components_.reserve(1024);
    objects_.reserve(1024);
}

Scene::~Scene() {
    // Routines hold frames that may refer to components: end them first.
    routines_.reset();
    delayedCalls_.reset();
    components_.clear();
    objects_.clear();
    if (g_current == this) g_current = previousCurrent_;
}

Scene& Scene::Current() {
    assert(g_current != nullptr && "no scene exists");
    return *g_current;
}

bool Scene::HasCurrent() {
    return g_current != nullptr;
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent != nullptr) ref.transform().SetParent(parent, false);
    return ref;
}

GameObject& Scene::Instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    BuildScope scope(*this);
    GameObject& object = CreateGameObject(objectTemplate.name, parent);
    if (objectTemplate.build) objectTemplate.build(object);
    return object;
}

GameObject& Scene::Instantiate(const ObjectTemplate& objectTemplate, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    BuildScope scope(*this);
    GameObject& object = CreateGameObject(objectTemplate.name, parent);
    if (objectTemplate.build) objectTemplate.build(object);
    object.transform().SetPositionAndRotation(position, rotation);
    return object;
}

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene) {
    ++scene_.buildDepth_;
}

Scene::BuildScope::~BuildScope() {
    if (--scene_.buildDepth_ > 0) return;
    // Awake may build more objects; those join the list and wake in order too.
    for (std::size_t i = 0; i < scene_.pendingAwake_.size(); ++i)
        scene_.AwakeIfReady(*scene_.pendingAwake_[i]);
    scene_.pendingAwake_.clear();
}

void Scene::OnComponentAttached(Component& component) {
    component.order_ = nextOrder_++;
    components_.push_back(&component);
    if (buildDepth_ > 0) {
        pendingAwake_.push_back(&component);
    } else {
        AwakeIfReady(component);
    }
}

void Scene::AwakeIfReady(Component& component) {
    if (component.awoken_ || component.destroyPending_ || !component.gameObject().activeInHierarchy()) return;
    component.awoken_ = true;
    component.Awake();
    pendingStart_.push_back(&component);
}

void Scene::AwakeSubtree(GameObject& object) {
    if (!object.activeSelf()) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.awoken_) continue;
        if (buildDepth_ > 0) {
            pendingAwake_.push_back(&c);
        } else {
            AwakeIfReady(c);
        }
    }
    for (Transform* child : object.transform().children()) AwakeSubtree(child->gameObject());
}

bool Scene::CanRun(const Component& c) const {
    return c.started_ && c.enabled_ && !c.destroyPending_ && c.gameObject().activeInHierarchy();
}

void Scene::RunPendingStarts() {
    startScratch_.clear();
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->started_ || c->destroyPending_) continue;
        if (!c->enabled_ || !c->gameObject().activeInHierarchy()) {
            startScratch_.push_back(c);  // starts once it is active and enabled
            continue;
        }
        c->started_ = true;
        c->Start();
    }
    pendingStart_.swap(startScratch_);
}

void Scene::Step(float deltaTime) {
    inFrame_ = true;
    time_.BeginFrame(deltaTime);
    RunPendingStarts();
    // Components created during this frame's updates start next frame, before their first update.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (CanRun(*components_[i])) components_[i]->Update();
    }
    const std::size_t lateCount = components_.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        if (CanRun(*components_[i])) components_[i]->LateUpdate();
    }
    delayedCalls_->RunDue(time_.time());
    routines_->ResumeDue(time_.time());
    for (auto& system : systems_) system->Step(*this, deltaTime);
    FlushDestroyed();
    input_.EndFrame();
    inFrame_ = false;
}

void Scene::SendApplicationPause(bool paused) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->awoken_ && !c->destroyPending_) c->OnApplicationPause(paused);
    }
}

void Scene::SendApplicationQuit() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->awoken_ && !c->destroyPending_) c->OnApplicationQuit();
    }
}

void Scene::AddSystem(std::unique_ptr<FrameSystem> system) {
    systems_.push_back(std::move(system));
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (!o->destroyPending_ && o->activeInHierarchy() && o->name() == name) return o.get();
    }
    return nullptr;
}

void Scene::MarkForDestruction(GameObject& object) {
    object.destroyPending_ = true;
    for (auto& c : object.components_) c->destroyPending_ = true;
    for (Transform* child : object.transform().children()) MarkForDestruction(child->gameObject());
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    MarkForDestruction(object);
    destroyObjects_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

void Scene::FlushDestroyed() {
    // OnDestroy may ask for more destructions: repeat until none are left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<GameObject*> objects;
        std::vector<Component*> components;
        objects.swap(destroyObjects_);
        components.swap(destroyComponents_);

        std::vector<GameObject*> doomed;  // every object of every destroyed subtree
        auto collect = [&doomed](GameObject& root, auto& self) -> void {
            if (root.destroyCollected_) return;
            root.destroyCollected_ = true;
            doomed.push_back(&root);
            for (Transform* child : root.transform().children()) self(child->gameObject(), self);
        };
        for (GameObject* o : objects) collect(*o, collect);

        auto finish = [this](Component& c) {
            routines_->StopAll(c);
            delayedCalls_->CancelAll(c);
            if (c.awoken_) c.OnDestroy();
        };
        for (Component* c : components) {
            if (!c->gameObject().destroyPending_) finish(*c);
        }
        for (GameObject* o : doomed) {
            for (auto& c : o->components_) finish(*c);
        }

        // Drop every raw reference before the memory goes.
        auto gone = [](const Component* c) { return c->destroyPending_; };
        std::erase_if(components_, gone);
        std::erase_if(pendingStart_, gone);
        std::erase_if(pendingAwake_, gone);

        for (Component* c : components) {
            GameObject& owner = c->gameObject();
            if (owner.destroyPending_) continue;
            std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
        }
        for (GameObject* o : objects) o->transform().DetachFromParent();
        std::erase_if(objects_, [](const auto& o) { return o->destroyPending_; });
    }
}

}  // namespace engine
