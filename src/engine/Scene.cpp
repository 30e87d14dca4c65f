/*
 * Owns a game's objects and drives them frame by frame. Attaching a component numbers it, files it
 * in the update lists and hands it to the activation steps. Step then runs the frame in a fixed
 * order: pending starts, updates, late updates, delayed calls, routines, systems by phase,
 * destruction. Code called during the walks may attach or wake components, so additions go to a
 * list's end or wait in wokenUpdaters_, and idle entries are dropped only after the walks. Step
 * and the application messages first make this scene current, for code that asks for
 * Scene::Current().
 */
#include "engine/Scene.h"

#include <algorithm>
#include <cassert>

#include "engine/Activation.h"
#include "engine/DelayedCalls.h"
#include "engine/Destruction.h"
#include "engine/MeshGrid.h"
#include "engine/RoutineRunner.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
// Live scenes, oldest first; the newest is current, whatever order they end in, unless one is entered.
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}
// The scenes of the current scopes, innermost last.
std::vector<Scene*>& EnteredScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}
}  // namespace

void Scene::ChooseCurrent() {
    const std::vector<Scene*>& entered = EnteredScenes();
    const std::vector<Scene*>& live = LiveScenes();
    // With scenes A and B created in that order and no scope open, B is current. A scope naming A
    // makes A current, and when it ends the choice falls back to B. With no scene left the result
    // is null.
    current_ = !entered.empty() ? entered.back() : (!live.empty() ? live.back() : nullptr);
    ClassRegistry::MakeCurrent(current_ != nullptr ? &current_->registry_ : nullptr);
}

Scene::CurrentScope::CurrentScope(Scene& scene) {
    EnteredScenes().push_back(&scene);
    current_ = &scene;
    ClassRegistry::MakeCurrent(&scene.registry_);
}

Scene::CurrentScope::~CurrentScope() {
    EnteredScenes().pop_back();
    ChooseCurrent();
}

Scene::Scene(std::uint64_t randomSeed)
    : random_(randomSeed),
      routines_(std::make_unique<RoutineRunner>(time_)),
      delayedCalls_(std::make_unique<DelayedCalls>()),
      activation_(std::make_unique<Activation>(*this)),
      destruction_(std::make_unique<Destruction>(*this)) {
    registry_.AdoptUnowned();
    LiveScenes().push_back(this);
    ChooseCurrent();
    components_.reserve(1024);
    updaters_.reserve(1024);
    lateUpdaters_.reserve(1024);
    wokenUpdaters_.reserve(256);
    showingFeedback_.reserve(64);
    objects_.reserve(1024);
}

Scene::~Scene() {
    {
        // Whatever its objects' last steps read is this game's, also with a newer game alive.
        CurrentScope current(*this);
        // Runs inside the scope above, while this scene is still current and its members are
        // intact.
        EndScene();
        registry_.Clear();
    }
    assert(std::find(EnteredScenes().begin(), EnteredScenes().end(), this) == EnteredScenes().end() &&
           "a scene ends inside a scope that names it");
    std::erase(LiveScenes(), this);
    ChooseCurrent();
}

// Every OnEnable gets its OnDisable, so that whatever registered itself (bodies, renderers) leaves; no
// other step runs. Then routines end (their frames may refer to components), then the objects go, before
// the systems, which the objects' destructors may still reach.
void Scene::EndScene() {
    // Indexed, with the size read on each turn, because an OnDisable that attaches a component
    // makes the list grow.
    for (std::size_t i = 0; i < components_.size(); ++i) activation_->Disable(*components_[i]);
    routines_.reset();
    delayedCalls_.reset();
    components_.clear();
    updaters_.clear();
    wokenUpdaters_.clear();
    lateUpdaters_.clear();
    objects_.clear();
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
    // The build stays open until the return, so the object has its final position and rotation
    // before its components wake.
    BuildScope scope(*this);
    GameObject& object = CreateGameObject(objectTemplate.name, parent);
    if (objectTemplate.build) objectTemplate.build(object);
    object.transform().SetPositionAndRotation(position, rotation);
    return object;
}

Scene::BuildScope::BuildScope(Scene& scene) : scene_(scene), entered_(scene) {
    scene_.activation_->OpenBuild();
}

Scene::BuildScope::~BuildScope() {
    scene_.activation_->CloseBuild();
}

namespace {
constexpr std::uint8_t kNoUpdate = 1;
constexpr std::uint8_t kNoLateUpdate = 2;
}  // namespace

void Scene::OnComponentAttached(Component& component) {
    // Numbers rise in attach order, so appending keeps updaters_ sorted by sequence_. The binary
    // search in ListWokenUpdaters depends on that.
    component.sequence_ = nextSequence_++;
    components_.push_back(&component);
    // A class known to have no step of its own never joins that step's list: a mine holds hundreds of
    // thousands of cells whose parts never update, most of them never even active.
    const std::uint8_t idle = component.typeKey_ < idleClasses_.size() ? idleClasses_[component.typeKey_] : 0;
    if ((idle & kNoUpdate) != 0) component.updates_ = false;
    if ((idle & kNoLateUpdate) != 0) component.lateUpdates_ = false;
    if (component.updates_) {
        component.listed_ = true;
        updaters_.push_back(&component);
    }
    if (component.lateUpdates_) lateUpdaters_.push_back(&component);
    activation_->Attached(component);
}

void Scene::ForgetIdleUpdaters(const Component& c, bool late) {
    // Sized for all type keys known so far; a key beyond the end counts as not idle wherever the
    // table is read.
    if (c.typeKey_ >= idleClasses_.size()) idleClasses_.resize(TypeKeys::count(), 0);
    // The two steps are separate bits, so a class that lacks both ends up with 1 | 2 = 3. The
    // lists themselves stay untouched here, since a walk over them may be under way;
    // DropIdleUpdaters cleans them afterwards.
    idleClasses_[c.typeKey_] |= late ? kNoLateUpdate : kNoUpdate;
    idleUpdatersFound_ = true;
}

void Scene::WakeUpdater(Component& c) {
    // Set at once, although the component joins updaters_ later: listed_ covers the waiting list
    // too.
    c.listed_ = true;
    wokenUpdaters_.push_back(&c);
}

// Outside the update walk only: insertions move the entries after them.
void Scene::ListWokenUpdaters() {
    for (Component* c : wokenUpdaters_) {
        if (!c->updates_) {
            c->listed_ = false;  // asleep again before it was put back
            continue;
        }
        // Back to its place by attach order, not to the end: with 3, 5 and 9 listed, a woken 7
        // goes before 9.
        const auto place = std::lower_bound(
            updaters_.begin(), updaters_.end(), c->sequence_,
            [](const Component* listed, std::uint64_t sequence) { return listed->sequence_ < sequence; });
        updaters_.insert(place, c);
    }
    wokenUpdaters_.clear();
}

// An object moved under a parent that is being destroyed must go with it. Its active state is
// worked out again in either case, because it depends on the whole chain of parents.
void Scene::ParentChanged(GameObject& object) {
    const Transform* parent = object.transform().parent();
    if (parent != nullptr && parent->gameObject().IsBeingDestroyed() && !object.IsBeingDestroyed())
        destruction_->Doom(object);
    activation_->HierarchyChanged(object);
}

void Scene::Step(float deltaTime) {
    const CurrentScope current(*this);
    inFrame_ = true;
    time_.BeginFrame(deltaTime);
    // Before the walk, so that start steps come ahead of first updates. A sleeping component woken
    // by one of them is listed by the next line and still updates in this frame.
    activation_->RunPendingStarts();
    if (!wokenUpdaters_.empty()) ListWokenUpdaters();
    // Components created during this frame's updates start next frame, before their first update.
    const std::size_t count = updaters_.size();
    // Walks by index up to a fixed count: a callback may append to the list and reallocate it,
    // which would break iterators. The flag is read again for each entry, as an earlier update may
    // have put this one to sleep.
    for (std::size_t i = 0; i < count; ++i) {
        Component& c = *updaters_[i];
        if (c.updates_ && CanRun(c)) c.Update();
    }
    const std::size_t lateCount = lateUpdaters_.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        Component& c = *lateUpdaters_[i];
        if (c.lateUpdates_ && CanRun(c)) c.LateUpdate();
    }
    if (idleUpdatersFound_) DropIdleUpdaters();
    // Components woken during the walks, or after the listing above, get their first update in the
    // next frame.
    if (!wokenUpdaters_.empty()) ListWokenUpdaters();
    delayedCalls_->RunDue(time_.time());
    routines_->ResumeDue();
    // Phases run in the order FramePhase declares them, since AddSystem uses the enumerator's
    // value as the index. Within a phase, systems run in the order they were added.
    for (auto& phase : systems_) {
        for (auto& system : phase) system->Step(*this, deltaTime);
    }
    // Comes after the walks and the systems, so that what they refer to outlives them.
    destruction_->Run();
    input_.EndFrame();
    inFrame_ = false;
}

void Scene::RunPendingStarts() {
    assert(!inFrame_ && "a frame runs its own pending start steps");
    const CurrentScope current(*this);
    activation_->RunPendingStarts();
}

void Scene::DropIdleUpdaters() {
    idleUpdatersFound_ = false;
    const auto idle = [this](Component* c, std::uint8_t step) {
        return c->typeKey_ < idleClasses_.size() && (idleClasses_[c->typeKey_] & step) != 0;
    };
    std::erase_if(updaters_, [&](Component* c) {
        if (idle(c, kNoUpdate)) c->updates_ = false;
        // Sleeping components leave along with those of idle classes. Clearing listed_ records
        // that they are in no list, so waking one has to queue it again.
        if (c->updates_) return false;
        c->listed_ = false;
        return true;
    });
    std::erase_if(lateUpdaters_, [&](Component* c) {
        if (idle(c, kNoLateUpdate)) c->lateUpdates_ = false;
        return !c->lateUpdates_;
    });
}

void Scene::SendApplicationPause(bool paused) {
    const CurrentScope current(*this);
    ++callDepth_;
    // Components attached by a callback lie beyond this count and do not get the message. The
    // raised callDepth_ keeps FlushDestroyed from running in the middle of the walk.
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->state_ == ComponentState::Awake || c->state_ == ComponentState::Started)
            c->OnApplicationPause(paused);
    }
    --callDepth_;
}

void Scene::SendApplicationQuit() {
    const CurrentScope current(*this);
    ++callDepth_;
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c->state_ == ComponentState::Awake || c->state_ == ComponentState::Started)
            c->OnApplicationQuit();
    }
    --callDepth_;
}

void Scene::AddSystem(FramePhase phase, std::unique_ptr<FrameSystem> system) {
    systems_[static_cast<std::size_t>(phase)].push_back(std::move(system));
}

PhysicsWorld& Scene::physics() {
    // Created on first use. The system list owns the world, and physics_ only points to it.
    if (physics_ == nullptr) {
        auto world = std::make_unique<PhysicsWorld>();
        physics_ = world.get();
        AddSystem(FramePhase::Physics, std::move(world));
    }
    return *physics_;
}

MeshGrid& Scene::meshGrid() {
    if (meshGrid_ == nullptr) meshGrid_ = std::make_unique<MeshGrid>(*this);
    return *meshGrid_;
}

GameObject* Scene::Find(std::string_view name) const {
    // The first match in creation order wins. Each candidate's parents are climbed to check that
    // it is active, so the cost grows with the number of objects and their depth.
    for (const auto& o : objects_) {
        if (!o->IsBeingDestroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
    }
    return nullptr;
}

void Scene::Destroy(GameObject& object) {
    destruction_->Destroy(object);
}

void Scene::Destroy(Component& component) {
    destruction_->Destroy(component);
}

void Scene::FlushDestroyed() {
    // Does nothing while a frame, an application message or an activation step is running, as
    // their callers may still hold references to doomed objects. Within a frame, Step runs the
    // destruction itself at the end.
    if (inFrame_ || callDepth_ > 0 || activation_->inStep()) return;
    destruction_->Run();
}

}  // namespace engine
