/*
 * Checks when a scene runs the steps of its components and systems. Small test components write
 * each step into a journal, a test drives the scene with Frame(), and the journal is compared with
 * the full expected list, so a missing, extra or misplaced step fails. Tests often clear the
 * journal after the first frame, because that frame also holds the one-time Awake and Start
 * entries. Other tests count the components the frame still walks, follow component states up to
 * destruction, or check templates and searches by class.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/FrameSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/WorldTest.h"

namespace {
using engine::Component;
using engine::GameObject;

// Writes every engine step it receives into a shared journal.
class Recorder : public Component {
  public:
    // The journal is held by reference, so entries of several recorders land in one list in the
    // order the steps ran; the name tells them apart.
    Recorder(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}

  protected:
    void Awake() override { journal_.push_back(name_ + ".Awake"); }
    void Start() override { journal_.push_back(name_ + ".Start"); }
    void Update() override { journal_.push_back(name_ + ".Update"); }
    void LateUpdate() override { journal_.push_back(name_ + ".LateUpdate"); }
    // One callback serves both directions: true is written as Pause and false as Resume.
    void OnApplicationPause(bool paused) override {
        journal_.push_back(name_ + (paused ? ".Pause" : ".Resume"));
    }
    void OnApplicationQuit() override { journal_.push_back(name_ + ".Quit"); }
    void OnDestroy() override { journal_.push_back(name_ + ".OnDestroy"); }

  private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Creates a Recorder on a new object during its first Update.
class Spawner : public Component {
  public:
    explicit Spawner(std::vector<std::string>& journal) : journal_(journal) {}

  protected:
    void Update() override {
        if (spawned_) return;
        // Set before the object is created, and never cleared, so later frames add no second
        // recorder.
        spawned_ = true;
        // Runs in the middle of the update pass with no build scope open, which is the situation
        // the test below needs.
        scene().CreateGameObject("late").AddComponent<Recorder>(journal_, "late");
    }

  private:
    std::vector<std::string>& journal_;
    bool spawned_ = false;
};

using SceneLifecycle = WorldTest;

TEST_F(SceneLifecycle, EveryComponentIsCreatedBeforeAnyStarts) {
    std::vector<std::string> journal;
    {
        // While the scope is open the new components are only collected. When it closes they wake
        // in creation order, which is why both Awake entries come before any Start.
        engine::Scene::BuildScope scope(scene());
        scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
        scene().CreateGameObject("b").AddComponent<Recorder>(journal, "b");
        EXPECT_TRUE(journal.empty()) << "creation steps wait for the whole scene to be built";
    }
    Frame();
    std::vector<std::string> expected = {"a.Awake",  "b.Awake",  "a.Start",      "b.Start",
                                         "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"};
    EXPECT_EQ(journal, expected);
}

TEST_F(SceneLifecycle, ComponentCreatedDuringAFrameStartsBeforeItsFirstUpdate) {
    std::vector<std::string> journal;
    scene().CreateGameObject("spawner").AddComponent<Spawner>(journal);
    Frame();
    // The new component wakes at once, but it gets no Start, Update or LateUpdate in the frame
    // that created it. All three follow in the next frame.
    EXPECT_EQ(journal, std::vector<std::string>{"late.Awake"});
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(SceneLifecycle, LateUpdatesRunAfterAllUpdates) {
    std::vector<std::string> journal;
    for (const char* name : {"a", "b", "c"})
        scene().CreateGameObject(name).AddComponent<Recorder>(journal, name);
    // The first frame's entries are dropped, leaving one ordinary frame to compare: the update
    // pass finishes for all three before the first LateUpdate.
    Frame();
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                                 "b.LateUpdate", "c.LateUpdate"}));
}

// A class without a frame update of its own costs the frame nothing after its first one, and leaving it out
// changes neither the order nor the frames of the components that do update.
class Idle : public Component {};

TEST_F(SceneLifecycle, ComponentsWithoutAnUpdateOfTheirOwnLeaveTheFrameLoop) {
    std::vector<std::string> journal;
    scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    for (int i = 0; i < 1000; ++i) scene().CreateGameObject("idle").AddComponent<Idle>();
    GameObject& late = scene().CreateGameObject("b");
    late.AddComponent<Recorder>(journal, "b");
    late.AddComponent<Idle>();
    // Two recorders, 1000 idle objects and the extra Idle on b make 1003. Before the first frame
    // nothing has been left out yet.
    EXPECT_EQ(scene().updatingCount(), 1003u);
    Frame();
    // The frame has found that Idle has no update of its own, which leaves the recorders a and b.
    EXPECT_EQ(scene().updatingCount(), 2u);
    journal.clear();
    // Added after the idle components have gone, it must still come after a and b. Its Awake and
    // Start appear once, although two frames follow.
    scene().CreateGameObject("c").AddComponent<Recorder>(journal, "c");
    Frame();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.Start", "a.Update", "b.Update", "c.Update",
                                                 "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "a.Update",
                                                 "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                                                 "c.LateUpdate"}));
    scene().Destroy(late);
    Frame();
    // There were three recorders, and destroying b's object removed one.
    EXPECT_EQ(scene().updatingCount(), 2u);
}

// Parts of a pooled object wait inactive, never having run a step: once one of their class is known to
// have no update, neither they nor any made later are walked by the frame.
TEST_F(SceneLifecycle, InactiveComponentsOfAnIdleClassLeaveTheFrameLoopToo) {
    std::vector<std::string> journal;
    scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    for (int i = 0; i < 1000; ++i) {
        GameObject& waiting = scene().CreateGameObject("waiting");
        // Deactivated before the component is added, so the Idle on it never wakes and never has a
        // step from which its class could be judged.
        waiting.SetActive(false);
        waiting.AddComponent<Idle>();
    }
    // The only active Idle. Running it once is what settles the question for the 1000 waiting ones
    // as well.
    scene().CreateGameObject("idle").AddComponent<Idle>();
    Frame();
    // Only the recorder on a remains.
    EXPECT_EQ(scene().updatingCount(), 1u);
    GameObject& later = scene().CreateGameObject("later");
    later.SetActive(false);
    later.AddComponent<Idle>();
    // The class is known by now, so a new Idle is not counted even before a frame has run.
    EXPECT_EQ(scene().updatingCount(), 1u);
    later.SetActive(true);
    Frame();
    // Activating the object does not bring its Idle back into the count either.
    EXPECT_EQ(scene().updatingCount(), 1u);
}

// Updates only while it has something to do: asleep it costs the frame nothing, woken it takes its place
// again among the others by creation order.
class Napper : public Component {
  public:
    Napper(std::vector<std::string>& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void Nap() { SleepUpdates(); }
    void Wake() { WakeUpdates(); }
    // Woken during some other component's update: it updates from the next frame.
    Napper* wakes = nullptr;

  protected:
    void Update() override {
        journal_.push_back(name_ + ".Update");
        // Repeated on each update, so from the second frame on it also wakes a component that is
        // already awake. The target must still update only once a frame.
        if (wakes != nullptr) wakes->Wake();
    }

  private:
    std::vector<std::string>& journal_;
    std::string name_;
};

TEST_F(SceneLifecycle, AComponentAsleepIsNotWalkedAndWakesInItsPlace) {
    std::vector<std::string> journal;
    std::vector<Napper*> nappers;
    for (const char* name : {"a", "b", "c", "d"})
        nappers.push_back(&scene().CreateGameObject(name).AddComponent<Napper>(journal, name));
    Frame();
    for (Napper* n : nappers) n->Nap();
    Frame();
    EXPECT_EQ(scene().updatingCount(), 0u);
    // Woken in the order c, a, yet the journal expects a before c: the place comes from creation
    // and not from the time of waking.
    nappers[2]->Wake();
    nappers[0]->Wake();
    nappers[1]->Nap();  // already asleep: nothing changes
    journal.clear();
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "c.Update"}));
    // In the next frame c wakes b during its own update. b stands before c but gets no update in
    // that frame, so the two frames read a, c and then a, b, c.
    nappers[2]->wakes = nappers[1];
    nappers[3]->Wake();
    nappers[3]->Nap();  // asleep again before it was put back
    journal.clear();
    Frame();
    Frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"a.Update", "c.Update", "a.Update", "b.Update", "c.Update"}));
    // a, b and c are awake. d was woken and put back to sleep before a frame could walk it, so it
    // is not counted.
    EXPECT_EQ(scene().updatingCount(), 3u);
}

TEST_F(SceneLifecycle, DestructionTakesEffectAtTheEndOfTheFrame) {
    std::vector<std::string> journal;
    GameObject& parent = scene().CreateGameObject("parent");
    parent.AddComponent<Recorder>(journal, "parent");
    scene().CreateGameObject("child", &parent.transform()).AddComponent<Recorder>(journal, "child");
    // A weak pointer shows when the component is really freed without keeping it alive.
    auto life = parent.GetComponent<Recorder>()->weak_from_this();
    Frame();
    journal.clear();

    scene().Destroy(parent);
    EXPECT_FALSE(life.expired()) << "still there until the frame ends";
    // Dooming the parent hides its whole subtree from Find at once, even though the objects still
    // exist.
    EXPECT_EQ(scene().Find("child"), nullptr) << "but no longer found";
    scene().Step(1.0f / 60);
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(journal, (std::vector<std::string>{"parent.OnDestroy", "child.OnDestroy"}))
        << "no update after Destroy, one OnDestroy each, the child with its parent";
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(SceneLifecycle, DestroyingOnlyAComponentKeepsItsObject) {
    std::vector<std::string> journal;
    GameObject& object = scene().CreateGameObject("o");
    auto& doomed = object.AddComponent<Recorder>(journal, "doomed");
    object.AddComponent<Recorder>(journal, "kept");
    scene().Destroy(doomed);
    Frame();
    // Only the doomed component leaves the object; its neighbour and the object itself stay.
    EXPECT_EQ(object.components().size(), 1u);
    // With no scope open, Awake ran inside AddComponent, before Destroy was called, so this entry
    // is there although the component never updates.
    EXPECT_EQ(journal.front(), "doomed.Awake");
    // Searched by presence instead of compared as a whole list, since the position of these
    // entries is not the subject here.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "kept.Update"), journal.end());
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "doomed.Update"), journal.end());
}

TEST_F(SceneLifecycle, InactiveObjectsWaitForActivationAndGetNoUpdates) {
    std::vector<std::string> journal;
    GameObject& parent = scene().CreateGameObject("parent");
    parent.SetActive(false);
    // The child is active in itself. The inactive parent alone holds back its steps.
    scene().CreateGameObject("child", &parent.transform()).AddComponent<Recorder>(journal, "child");
    Frame();
    EXPECT_TRUE(journal.empty());
    parent.SetActive(true);
    // Awake runs inside SetActive, before any frame, while Start waits for the next frame.
    EXPECT_EQ(journal, std::vector<std::string>{"child.Awake"});
    Frame();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"child.Awake", "child.Start", "child.Update", "child.LateUpdate"}));
}

TEST_F(SceneLifecycle, PauseAndQuitReachEveryLiveComponent) {
    std::vector<std::string> journal;
    scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    // Drops the Awake entry. No frame has run, so the component has woken but not started, and the
    // three messages must reach it all the same.
    journal.clear();
    scene().SendApplicationPause(true);
    scene().SendApplicationPause(false);
    scene().SendApplicationQuit();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit"}));
}

// A run that quits before its first frame (the headless --seconds 0) must still have started up.
TEST_F(SceneLifecycle, PendingStartsRunOutsideAFrameOnceAndNotAgain) {
    std::vector<std::string> journal;
    scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    // Runs the waiting Start steps without a frame, and so without an update.
    scene().RunPendingStarts();
    scene().SendApplicationQuit();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.Start", "a.Quit"}));
    journal.clear();
    // This first real frame must not start the component a second time.
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

// Stands for physics: it must see the frame after every component has updated.
class JournalSystem : public engine::FrameSystem {
  public:
    JournalSystem(std::vector<std::string>& journal, std::weak_ptr<Component> watched)
        : journal_(journal), watched_(std::move(watched)) {}
    // Records the time step and whether the watched component still exists at that moment.
    // std::to_string prints six decimals, so a step of 0.5 appears as 0.500000.
    void Step(engine::Scene&, float dt) override {
        journal_.push_back("system " + std::to_string(dt) +
                           (watched_.expired() ? "" : " (doomed still here)"));
    }

  private:
    std::vector<std::string>& journal_;
    std::weak_ptr<Component> watched_;
};

TEST_F(SceneLifecycle, FrameSystemsStepAfterTheUpdatesAndBeforeDestruction) {
    std::vector<std::string> journal;
    scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    auto& doomed = scene().CreateGameObject("doomed");
    auto& watched = doomed.AddComponent<Recorder>(journal, "doomed");
    // The system gets only a weak pointer, since owning the component would keep it alive and
    // spoil the check.
    scene().AddSystem(engine::FramePhase::Physics,
                      std::make_unique<JournalSystem>(journal, watched.weak_from_this()));
    Frame();
    journal.clear();
    scene().Destroy(doomed);
    // The doomed recorder no longer updates, but the system still finds it in memory: destruction
    // comes after the systems have stepped.
    Frame(0.5f);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate",
                                                 "system 0.500000 (doomed still here)", "doomed.OnDestroy"}));
}

// Writes its phase's name when it steps.
class PhaseSystem : public engine::FrameSystem {
  public:
    PhaseSystem(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    void Step(engine::Scene&, float) override { journal_.push_back(name_); }

  private:
    std::vector<std::string>& journal_;
    std::string name_;
};

// Marks the frame's routine pass.
class Waiter : public Component {
  public:
    explicit Waiter(std::vector<std::string>& journal) : journal_(journal) {}
    engine::Routine Wait() {
        for (;;) {
            // The wait comes before the entry, so starting the routine writes nothing and each
            // resume writes one line before waiting again.
            co_await engine::NextFrame();
            journal_.push_back("routine");
        }
    }

  private:
    std::vector<std::string>& journal_;
};

TEST_F(SceneLifecycle, AFrameRunsItsSystemsByPhaseAfterDelayedCallsAndRoutines) {
    std::vector<std::string> journal;
    scene().CreateGameObject("a").AddComponent<Recorder>(journal, "a");
    auto& waiter = scene().CreateGameObject("w").AddComponent<Waiter>(journal);
    waiter.StartRoutine(waiter.Wait());
    using engine::FramePhase;
    // Added out of order, and two in one phase.
    scene().AddSystem(FramePhase::BeforeDraw, std::make_unique<PhaseSystem>(journal, "before draw"));
    scene().AddSystem(FramePhase::Animation, std::make_unique<PhaseSystem>(journal, "animation"));
    scene().AddSystem(FramePhase::Physics, std::make_unique<PhaseSystem>(journal, "physics 1"));
    scene().AddSystem(FramePhase::Physics, std::make_unique<PhaseSystem>(journal, "physics 2"));
    Frame();
    journal.clear();
    waiter.Invoke("Call", 0, [&journal] { journal.push_back("delayed call"); });
    // Destroying only the recorder removes its updates from the journal and leaves its OnDestroy
    // as a mark for the end of the frame.
    scene().Destroy(*scene().Find("a")->GetComponent<Recorder>());
    Frame();
    // The phases run as physics, animation, before draw, whatever order they were added in. Within
    // one phase the order of adding decides, so physics 1 precedes physics 2.
    EXPECT_EQ(journal, (std::vector<std::string>{"delayed call", "routine", "physics 1", "physics 2",
                                                 "animation", "before draw", "a.OnDestroy"}));
}

TEST_F(SceneLifecycle, EachComponentHasOneStateThatReadsAtAGlance) {
    using engine::ComponentState;
    using engine::ObjectState;
    std::vector<std::string> journal;
    GameObject& object = scene().CreateGameObject("o");
    object.SetActive(false);
    auto& c = object.AddComponent<Recorder>(journal, "c");
    // A component passes through Built, Queued, Awake, Started and Doomed here, and each
    // expectation follows the one call that moves it on.
    EXPECT_EQ(c.state(), ComponentState::Built) << "waits for its object";
    {
        engine::Scene::BuildScope scope(scene());
        object.SetActive(true);
        EXPECT_EQ(c.state(), ComponentState::Queued) << "waits for the build";
    }
    // Closing the scope woke it; no frame was needed.
    EXPECT_EQ(c.state(), ComponentState::Awake);
    Frame();
    EXPECT_EQ(c.state(), ComponentState::Started);
    scene().Destroy(object);
    // The component can still be read, because a doomed object is freed only at the end of a
    // frame.
    EXPECT_EQ(c.state(), ComponentState::Doomed);
    EXPECT_EQ(object.state(), ObjectState::Doomed);
    EXPECT_TRUE(c.IsBeingDestroyed());
}

// A template that builds a configured object with a child.
struct Counter : Component {
    int value = 0;
};

TEST_F(SceneLifecycle, CopiesFromOneTemplateAreIndependent) {
    // The function runs once for each Instantiate, so each copy gets its own Counter and its own
    // lid instead of sharing one.
    engine::ObjectTemplate tmpl{"crate", [](GameObject& o) {
                                    o.AddComponent<Counter>().value = 5;
                                    o.scene().CreateGameObject("lid", &o.transform());
                                }};
    GameObject& first = scene().Instantiate(tmpl, engine::Vector3{1, 2, 3}, engine::Quaternion::identity());
    GameObject& second = scene().Instantiate(tmpl);
    // Both the component and the child of the first copy are changed, and the second must keep the
    // value 5 and a lid at the origin.
    first.GetComponent<Counter>()->value = 9;
    first.transform().GetChild(0).SetLocalPosition({0, 4, 0});

    EXPECT_EQ(second.GetComponent<Counter>()->value, 5);
    EXPECT_EQ(second.transform().GetChild(0).localPosition(), engine::Vector3{});
    EXPECT_EQ(first.transform().position(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(first.name(), "crate");
    EXPECT_NE(first.GetComponent<Counter>(), second.GetComponent<Counter>());
}

TEST_F(SceneLifecycle, FindsComponentsOfAClassAmongActiveObjects) {
    GameObject& hidden = scene().CreateGameObject("hidden");
    hidden.AddComponent<Counter>().value = 1;
    // Deactivated after its component had woken, so the search has to look at the present state.
    // The values 1 and 2 show which of the two was found.
    hidden.SetActive(false);
    scene().CreateGameObject("shown").AddComponent<Counter>().value = 2;
    // An assertion that stops the test, because the next line follows the pointer.
    ASSERT_NE(scene().FindObjectOfType<Counter>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Counter>()->value, 2);
    EXPECT_EQ(scene().FindObjectsOfType<Counter>().size(), 1u);
}

}  // namespace
