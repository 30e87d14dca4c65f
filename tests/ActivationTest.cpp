/*
 * Drives scenes through creation, activity changes, reparenting, pooling and teardown, and checks
 * which component steps run and in what order. StepJournal components append lines such as
 * "c.OnEnable" to a shared journal, and comparing the whole list makes a missing, extra or
 * misplaced step fail. Awake, OnEnable and OnDisable are written during the calls that cause them,
 * while Start needs a Frame. A BuildScope holds creation steps back until it closes, so a test can
 * fill in hooks or fields before a component wakes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/PoolManager.h"
#include "core/PoolObject.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/PrintedName.h"
#include "support/StepJournal.h"
#include "support/WorldTest.h"

// The one activation path: creation steps, enable and disable steps, whatever changes the activity.
namespace {
using engine::GameObject;
using engine::Vector3;
using Journal = std::vector<std::string>;

class Activation : public WorldTest {
  protected:
    Journal journal;
};

TEST_F(Activation, FirstActivationRunsAwakeAndOnEnablePerComponentThenStartOnTheNextFrame) {
    {
        engine::Scene::BuildScope scope(scene());
        scene().CreateGameObject("a").AddComponent<StepJournal>(journal, "a");
        scene().CreateGameObject("b").AddComponent<StepJournal>(journal, "b");
    }
    // Each component completes its Awake and OnEnable pair before the next one wakes. The
    // parentheses round the list are needed: the preprocessor would otherwise split the macro
    // arguments at the commas inside the braces.
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start"}));
}

// A child under an active parent, awake and started; each case changes something and lists the steps.
struct ActivityCase {
    const char* name;
    std::function<void(engine::Scene&, GameObject& parent, GameObject& child, StepJournal& steps)> change;
    Journal expected;
};

// How the test log names the case.
void PrintTo(const ActivityCase& c, std::ostream* os) {
    *os << c.name;
}

class ActivityChanges : public Activation, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(ActivityChanges, StepsFollowWhetherTheComponentIsActiveAndEnabled) {
    GameObject& parent = scene().CreateGameObject("parent");
    GameObject& child = scene().CreateGameObject("child", &parent.transform());
    auto& steps = child.AddComponent<StepJournal>(journal, "c");
    // Uses up the child's first Start before the journal is cleared; otherwise "c.Start" would
    // turn up in cases such as MoveBetweenActiveParents, which expects an empty list.
    Frame();
    journal.clear();
    GetParam().change(scene(), parent, child, steps);
    // Lets pending destroys reach OnDestroy, and would also reveal a second Start after a disable
    // and enable.
    Frame();
    EXPECT_EQ(journal, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ActivityChanges,
    ::testing::Values(
        ActivityCase{
            "DeactivateParent", [](auto&, auto& p, auto&, auto&) { p.SetActive(false); }, {"c.OnDisable"}},
        ActivityCase{
            "DeactivateSelf", [](auto&, auto&, auto& c, auto&) { c.SetActive(false); }, {"c.OnDisable"}},
        ActivityCase{
            "DisableComponent", [](auto&, auto&, auto&, auto& s) { s.SetEnabled(false); }, {"c.OnDisable"}},
        ActivityCase{"ReactivateParent",
                     [](auto&, auto& p, auto&, auto&) {
                         // The two calls are not merged into no change: each writes its step. No
                         // "c.Start" follows, since Start has already run for this component.
                         p.SetActive(false);
                         p.SetActive(true);
                     },
                     {"c.OnDisable", "c.OnEnable"}},
        ActivityCase{"ParentBackWhileSelfStaysInactive",
                     [](auto&, auto& p, auto& c, auto&) {
                         p.SetActive(false);
                         // The child is already inactive through its parent, so clearing its own
                         // flag writes nothing; that flag then keeps it inactive when the parent
                         // returns.
                         c.SetActive(false);
                         p.SetActive(true);
                     },
                     {"c.OnDisable"}},
        ActivityCase{"MoveUnderInactiveParent",
                     [](auto& scene, auto&, auto& c, auto&) {
                         auto& hidden = scene.CreateGameObject("hidden");
                         hidden.SetActive(false);
                         c.transform().SetParent(&hidden.transform());
                     },
                     {"c.OnDisable"}},
        ActivityCase{"MoveBetweenActiveParents",
                     [](auto& scene, auto&, auto& c, auto&) {
                         // Active before and after the move, the child must not see a disable and
                         // enable pair on the way.
                         c.transform().SetParent(&scene.CreateGameObject("other").transform());
                     },
                     {}},
        ActivityCase{"Destroy",
                     [](auto& scene, auto&, auto& c, auto&) { scene.Destroy(c); },
                     {"c.OnDisable", "c.OnDestroy"}},
        ActivityCase{"DestroyParent",
                     [](auto& scene, auto& p, auto&, auto&) { scene.Destroy(p); },
                     {"c.OnDisable", "c.OnDestroy"}},
        ActivityCase{"DestroyTheComponent",
                     [](auto& scene, auto&, auto&, auto& s) { scene.Destroy(s); },
                     {"c.OnDisable", "c.OnDestroy"}},
        ActivityCase{"DisableThenDestroy",
                     [](auto& scene, auto&, auto& c, auto& s) {
                         // The disable has already written OnDisable, so the destroy adds
                         // OnDestroy alone.
                         s.SetEnabled(false);
                         scene.Destroy(c);
                     },
                     {"c.OnDisable", "c.OnDestroy"}},
        ActivityCase{"DestroyThenDeactivate",
                     [](auto& scene, auto&, auto& c, auto&) {
                         scene.Destroy(c);
                         c.SetActive(false);
                         c.SetActive(true);  // a doomed component never comes back
                     },
                     {"c.OnDisable", "c.OnDestroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Activation, ADisabledComponentWakesButEnablesAndStartsOnlyWhenEnabled) {
    GameObject& object = scene().CreateGameObject("o");
    // Keeps Awake waiting so that the component can be disabled before its first activation; on an
    // active object AddComponent would wake and enable it first.
    object.SetActive(false);
    auto& steps = object.AddComponent<StepJournal>(journal, "c");
    steps.SetEnabled(false);
    object.SetActive(true);
    Frame();
    EXPECT_EQ(journal, Journal{"c.Awake"});
    steps.SetEnabled(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable", "c.Start"}));
}

TEST_F(Activation, AComponentDeactivatedBeforeItsFirstFrameStartsWhenItComesBack) {
    GameObject& object = scene().CreateGameObject("o");
    object.AddComponent<StepJournal>(journal, "c");
    // The component has been enabled but has seen no frame, so its Start is still owed. The frame
    // below passes without it, and it runs in the first frame after reactivation, with no second
    // Awake.
    object.SetActive(false);
    Frame();
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable", "c.OnDisable"}));
    journal.clear();
    object.SetActive(true);
    Frame();
    EXPECT_EQ(journal, (Journal{"c.OnEnable", "c.Start"}));
}

TEST_F(Activation, AComponentThatNeverWokeGetsNoStepsAtAll) {
    GameObject& object = scene().CreateGameObject("o");
    object.SetActive(false);
    object.AddComponent<StepJournal>(journal, "c");
    // OnDestroy pairs with Awake: a component that never woke is removed without it, although the
    // object still leaves the scene, as the count of 0 shows.
    scene().Destroy(object);
    object.SetActive(true);  // too late: it is on its way out
    Frame();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Activation, ACreationStepThatDisablesOrDestroysItsOwnerSkipsOnEnable) {
    GameObject& object = scene().CreateGameObject("o");
    // Inactive while the hooks are set, because Awake would otherwise run inside AddComponent
    // before onAwake had a value.
    object.SetActive(false);
    auto& quiet = object.AddComponent<StepJournal>(journal, "q");
    quiet.onAwake = [](StepJournal& self) { self.SetEnabled(false); };
    auto& gone = object.AddComponent<StepJournal>(journal, "g");
    gone.onAwake = [](StepJournal& self) { self.scene().Destroy(self); };
    object.SetActive(true);
    Frame();
    // Neither component was ever enabled, so neither gets OnDisable. The destroyed one did wake
    // and therefore still gets OnDestroy.
    EXPECT_EQ(journal, (Journal{"q.Awake", "g.Awake", "g.OnDestroy"}));
}

TEST_F(Activation, CreationStepsAskedForInsideAnAwakeRunAfterItInTheOrderAsked) {
    GameObject& hidden = scene().CreateGameObject("hidden");
    hidden.SetActive(false);
    hidden.AddComponent<StepJournal>(journal, "hidden");
    {
        engine::Scene::BuildScope scope(scene());
        auto& first = scene().CreateGameObject("first").AddComponent<StepJournal>(journal, "first");
        // Both requests below queue behind "second", which the build scope asked for earlier. So
        // first finishes its Awake and OnEnable, then second wakes, then hidden and added. Hidden
        // was created before them all, but its place counts from its activation.
        first.onAwake = [&hidden](StepJournal& self) {
            hidden.SetActive(true);                                                // activated
            self.gameObject().AddComponent<StepJournal>(self.journal(), "added");  // attached
            self.Write("AwakeEnds");
        };
        scene().CreateGameObject("second").AddComponent<StepJournal>(journal, "second");
    }
    EXPECT_EQ(journal,
              (Journal{"first.Awake", "first.AwakeEnds", "first.OnEnable", "second.Awake", "second.OnEnable",
                       "hidden.Awake", "hidden.OnEnable", "added.Awake", "added.OnEnable"}));
}

// Builds an object with a StepJournal from inside one of its own steps.
class Builder : public engine::Component {
  public:
    Builder(Journal& journal, std::string during) : journal_(journal), during_(std::move(during)) {}

  protected:
    void OnEnable() override { BuildIf("OnEnable"); }
    void OnDisable() override { BuildIf("OnDisable"); }
    void OnDestroy() override { BuildIf("OnDestroy"); }

  private:
    void BuildIf(const std::string& step) {
        if (step != during_ || built_) return;
        // Set before building, so that a repeat of the step, even a nested one, cannot build a
        // second object.
        built_ = true;
        scene().CreateGameObject("built").AddComponent<StepJournal>(journal_, "built");
        // Written after AddComponent returns. The expected list has it before "built.Awake", which
        // proves that the new object's creation steps wait until the running step is over.
        journal_.push_back(step + " ends");
    }
    Journal& journal_;
    std::string during_;
    bool built_ = false;
};

class BuiltDuringAStep : public Activation, public ::testing::WithParamInterface<const char*> {};

TEST_P(BuiltDuringAStep, WakesAfterTheStepReturnsAndBeforeTheCallReturns) {
    GameObject& object = scene().CreateGameObject("builder");
    object.SetActive(false);
    object.AddComponent<Builder>(journal, GetParam());
    object.SetActive(true);
    object.SetActive(false);
    scene().Destroy(object);
    // Runs the pending OnDestroy without a frame; a frame would also add "built.Start" to the
    // journal.
    scene().FlushDestroyed();
    const std::string ends = std::string(GetParam()) + " ends";
    EXPECT_EQ(journal, (Journal{ends, "built.Awake", "built.OnEnable"}));
}

INSTANTIATE_TEST_SUITE_P(Steps, BuiltDuringAStep, ::testing::Values("OnEnable", "OnDisable", "OnDestroy"),
                         [](const auto& info) { return std::string(info.param); });

// Records the pose its creation and enable steps see.
class PoseProbe : public engine::Component {
  public:
    // No expected position is (-1, -1, -1), so a step that never ran fails the comparison.
    Vector3 seenInAwake{-1, -1, -1};
    Vector3 seenInOnEnable{-1, -1, -1};

  protected:
    void Awake() override { seenInAwake = transform().position(); }
    void OnEnable() override { seenInOnEnable = transform().position(); }
};

struct ReparentCase {
    bool worldPositionStays;
    // World position after the move. The object sits at its holder's origin, so keeping the world
    // position gives (100, 0, 0), while keeping the local (0, 0, 0) puts it on the new parent at
    // (0, 50, 0).
    Vector3 finalPosition;
};

// How the test log names the case.
void PrintTo(const ReparentCase& c, std::ostream* os) {
    *os << (c.worldPositionStays ? "WorldPositionStays" : "LocalPositionStays");
}

class ReparentingWakes : public WorldTest, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(ReparentingWakes, AfterThePoseIsFinal) {
    // Waits under an inactive holder at (100, 0, 0); the new parent sits at (0, 50, 0).
    GameObject& holder = scene().CreateGameObject("holder");
    holder.transform().SetPosition({100, 0, 0});
    holder.SetActive(false);
    GameObject& object = scene().CreateGameObject("object", &holder.transform());
    auto& probe = object.AddComponent<PoseProbe>();
    GameObject& parent = scene().CreateGameObject("parent");
    parent.transform().SetPosition({0, 50, 0});

    // One call both moves the object and activates it, so the steps run inside it. They must wait
    // until the position is settled: with worldPositionStays, waking too early could show (0, 50,
    // 0) instead of (100, 0, 0).
    object.transform().SetParent(&parent.transform(), GetParam().worldPositionStays);
    EXPECT_EQ(object.transform().position(), GetParam().finalPosition);
    EXPECT_EQ(probe.seenInAwake, GetParam().finalPosition);
    EXPECT_EQ(probe.seenInOnEnable, GetParam().finalPosition);
}

INSTANTIATE_TEST_SUITE_P(BothWays, ReparentingWakes,
                         ::testing::Values(ReparentCase{true, {100, 0, 0}}, ReparentCase{false, {0, 50, 0}}),
                         PrintedName());

// Takes a piece from its pool in its creation step.
class PieceTaker : public engine::Component {
  public:
    IPoolObj* piece = nullptr;

  protected:
    void Awake() override { piece = PoolManager::TakeFromPool(PoolTag::Resource); }
};

TEST_F(Activation, ASingleInstanceThatDetachesItselfWakesNothingInsideItsAwake) {
    // The pool registry sits under a managers object and detaches itself when it registers; a child of
    // it takes a piece in its own creation step, which must come after the pools exist.
    engine::LogCapture log;
    PieceTaker* taker = nullptr;
    GameObject* pools = nullptr;
    {
        // The scope must outlast the _pools assignment, or the manager's Awake would run before
        // its list is filled in.
        engine::Scene::BuildScope scope(scene());
        auto& managers = scene().CreateGameObject("Managers");
        pools = &scene().CreateGameObject("PoolManager", &managers.transform());
        pools->AddComponent<PoolManager>()._pools = {
            {PoolTag::Resource, {"piece", [](GameObject& o) { o.AddComponent<PoolObject>(); }}, 0, 4}};
        taker = &scene().CreateGameObject("Spawner", &pools->transform()).AddComponent<PieceTaker>();
    }
    // The message is evaluated only on failure, when the log holds at least one entry for front()
    // to return.
    EXPECT_TRUE(log.Messages(engine::LogLevel::Error).empty()) << log.Entries().front().message;
    EXPECT_NE(taker->piece, nullptr);
    EXPECT_EQ(pools->transform().parent(), nullptr);
    EXPECT_EQ(taker->transform().parent(), &pools->transform());
}

TEST_F(Activation, PoolTakeAndReturnEnableAndDisable) {
    {
        engine::Scene::BuildScope scope(scene());
        scene().CreateGameObject("pools").AddComponent<PoolManager>()._pools = {
            {PoolTag::Resource,
             {"piece",
              [this](GameObject& o) {
                  o.AddComponent<PoolObject>();
                  o.AddComponent<StepJournal>(journal, "piece");
              }},
             0,
             4}};
    }
    IPoolObj* piece = PoolManager::TakeFromPool(PoolTag::Resource);
    PoolManager::ReturnedToPool(piece);
    // The returned piece is handed out again instead of a new one, which is why the journal holds
    // a single Awake. Start is absent because no frame runs.
    EXPECT_EQ(PoolManager::TakeFromPool(PoolTag::Resource), piece);
    EXPECT_EQ(journal, (Journal{"piece.Awake", "piece.OnEnable", "piece.OnDisable", "piece.OnEnable"}));
}

TEST_F(Activation, TheEndOfTheSceneDisablesWhatIsEnabled) {
    Journal ended;
    {
        engine::Scene other;
        other.CreateGameObject("a").AddComponent<StepJournal>(ended, "a");
        auto& hidden = other.CreateGameObject("hidden");
        hidden.AddComponent<StepJournal>(ended, "hidden");
        hidden.SetActive(false);
        // Drops the creation steps and hidden's OnDisable, so what remains comes from the scene's
        // destructor: one OnDisable for the enabled component, nothing for the inactive one, and
        // no OnDestroy for either.
        ended.clear();
    }
    EXPECT_EQ(ended, Journal{"a.OnDisable"});
}

}  // namespace
