#include "engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/DelayedCalls.h"
#include "engine/RoutineRunner.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
// Live scenes, oldest first; the newest is current, whatever order they end in.
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}
}  // namespace

Scene::Scene(std::uint64_t randomSeed)
    : routines_(std::make_unique<RoutineRunner>()),
      delayedCalls_(std::make_unique<DelayedCalls>()),
      random_(randomSeed) {
    LiveScenes().push_back(this);
    components_.reserve(1024);
    objects_.reserve(1024);
    destroyComponents_.reserve(64);
    componentScratch_.reserve(64);
    doomedScratch_.reserve(64);
}

Scene::~Scene() {
    // Routines hold frames that may refer to components: end them first.
    routines_.reset();
    delayedCalls_.reset();
    components_.clear();
    objects_.clear();
    std::erase(LiveScenes(), this);
}

Scene& Scene::Current() {
    assert(!LiveScenes().empty() && "no scene exists");
    return *LiveScenes().back();
}

bool Scene::HasCurrent() {
    return !LiveScenes().empty();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent != nullptr) ref.transform().SetParent(parent, false);
    if (parent != nullptr && parent->gameObject().destroyPending_) MarkForDestruction(ref);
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

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene), firstPending_(scene.pendingAwake_.size()) {
    ++scene_.buildDepth_;
}

Scene::BuildScope::~BuildScope() {
    if (--scene_.buildDepth_ > 0) return;  // an outer scope is still building: everything waits for it
    // Wake this scope's components in creation order. An Awake may build more (in scopes of their own,
    // which wake only what they built); each component wakes once.
    auto& pending = scene_.pendingAwake_;
    for (std::size_t i = firstPending_; i < pending.size(); ++i) scene_.AwakeIfReady(*pending[i]);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(std::min(firstPending_, pending.size())),
                  pending.end());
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
    RefreshEnabled(component);
}

void Scene::RefreshEnabled(Component& c) {
    const bool on = c.awoken_ && !c.destroyFinished_ && c.enabled_ && c.gameObject().activeInHierarchy();
    if (on == c.enableNotified_) return;
    c.enableNotified_ = on;
    if (on) {
        c.OnEnable();
    } else {
        c.OnDisable();
    }
}

void Scene::RefreshEnabledSubtree(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) RefreshEnabled(*object.components_[i]);
    const auto& children = object.transform().children();
    for (std::size_t i = 0; i < children.size();) {
        Transform* child = children[i];
        RefreshEnabledSubtree(child->gameObject());
        if (i < children.size() && children[i] == child) ++i;
    }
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
    // An Awake may re-parent a child (a single instance detaches itself) or add one: index, and step on
    // only when the child is still in its place.
    const auto& children = object.transform().children();
    for (std::size_t i = 0; i < children.size();) {
        Transform* child = children[i];
        AwakeSubtree(child->gameObject());
        if (i < children.size() && children[i] == child) ++i;
    }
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
    for (auto& [phase, system] : systems_) system->Step(*this, deltaTime);
    DestroyPending();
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
    AddSystem(FramePhase::BeforeDraw, std::move(system));
}

void Scene::AddSystem(FramePhase phase, std::unique_ptr<FrameSystem> system) {
    auto at =
        std::find_if(systems_.begin(), systems_.end(), [phase](const auto& s) { return s.first > phase; });
    systems_.emplace(at, phase, std::move(system));
}

PhysicsWorld& Scene::physics() {
    if (physics_ == nullptr) {
        auto world = std::make_unique<PhysicsWorld>();
        physics_ = world.get();
        AddSystem(FramePhase::Physics, std::move(world));
    }
    return *physics_;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (!o->destroyPending_ && o->activeInHierarchy() && o->name() == name) return o.get();
    }
    return nullptr;
}

void Scene::MarkForDestruction(GameObject& object) {
    objectsDoomed_ = true;
    object.destroyPending_ = true;
    for (auto& c : object.components_) c->destroyPending_ = true;
    for (Transform* child : object.transform().children()) MarkForDestruction(child->gameObject());
}

void Scene::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    MarkForDestruction(object);
}

void Scene::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

void Scene::FlushDestroyed() {
    if (!inFrame_) DestroyPending();
}

// The object and its children as they are now.
void Scene::CollectDoomed(GameObject& object) {
    if (object.destroyCollected_) return;
    object.destroyCollected_ = true;
    object.destroyPending_ = true;
    for (auto& c : object.components_) c->destroyPending_ = true;
    doomedScratch_.push_back(&object);
    for (Transform* child : object.transform().children()) CollectDoomed(child->gameObject());
}

void Scene::FinishDestruction(Component& c) {
    if (c.destroyFinished_) return;
    c.destroyFinished_ = true;
    RefreshEnabled(c);  // OnDisable before OnDestroy
    // OnDestroy first: what it starts or schedules on itself is ended right after.
    if (c.awoken_) c.OnDestroy();
    routines_->StopAll(c);
    delayedCalls_->CancelAll(c);
}

void Scene::DestroyPending() {
    // OnDestroy may ask for more destructions: each pass frees only what it finished, then looks again.
    while (objectsDoomed_ || !destroyComponents_.empty()) {
        objectsDoomed_ = false;
        componentScratch_.clear();
        componentScratch_.swap(destroyComponents_);
        doomedScratch_.clear();
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            GameObject& o = *objects_[i];
            if (o.destroyPending_ && !o.destroyCollected_) CollectDoomed(o);
        }

        for (Component* c : componentScratch_) {
            if (!c->gameObject().destroyPending_) FinishDestruction(*c);
        }
        for (std::size_t i = 0; i < doomedScratch_.size(); ++i) {
            auto& components = doomedScratch_[i]->components_;  // OnDestroy may add to it
            for (std::size_t j = 0; j < components.size(); ++j) {
                components[j]->destroyPending_ = true;
                FinishDestruction(*components[j]);
            }
        }

        // Drop every raw reference before the memory goes.
        auto finished = [](const Component* c) { return c->destroyFinished_; };
        std::erase_if(components_, finished);
        std::erase_if(pendingStart_, finished);
        std::erase_if(pendingAwake_, finished);
        for (Component* c : componentScratch_) {
            GameObject& owner = c->gameObject();
            if (owner.destroyCollected_) continue;  // freed with its object
            if (!c->destroyFinished_) continue;     // its object was doomed meanwhile: it goes with it
            std::erase_if(owner.components_, [c](const auto& p) { return p.get() == c; });
        }
        for (GameObject* o : doomedScratch_) {
            Transform& t = o->transform();
            if (t.parent() != nullptr && !t.parent()->gameObject().destroyCollected_) t.DetachFromParent();
            // A child added during OnDestroy was not collected: it outlives its parent as a doomed root.
            for (std::size_t i = 0; i < t.children().size();) {
                Transform* child = t.children()[i];
                if (child->gameObject().destroyCollected_) {
                    ++i;
                } else {
                    child->DetachFromParent();
                    MarkForDestruction(child->gameObject());
                }
            }
        }
        std::erase_if(objects_, [](const auto& o) { return o->destroyCollected_; });
    }
}

}  // namespace engine
