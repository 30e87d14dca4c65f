/*
 * Creates, destroys, moves and flushes objects from inside the steps of components while the scene
 * is still working through its lists. Hooked runs a test's function in its Awake, Update or
 * OnDestroy and counts the calls, so each test sets a hook, starts the step and checks what is
 * left. Hooks for Awake must be set while the component cannot wake yet, under an inactive parent
 * or inside a build scope. The last tests cover which scene is current and a pooled object that is
 * about to be destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/PoolManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Routine.h"
#include "support/WorldTest.h"

// What the engine must survive when components create, destroy and re-parent from inside their own steps.
namespace {
using engine::Component;
using engine::GameObject;

// Each counter rises before its hook is called, so a hook that sees updates == 1 is running in the
// first update. An empty hook is skipped.
class Hooked : public Component {
  public:
    std::function<void(Hooked&)> onAwake, onUpdate, onDestroy;
    int awakes = 0, updates = 0, destroys = 0;

    // Notes the frame number before and after one wait. The first part runs as soon as the routine
    // is started.
    engine::Routine TwoFrames(std::vector<long long>& seen) {
        seen.push_back(time().frameCount());
        co_await engine::NextFrame();
        seen.push_back(time().frameCount());
    }

  protected:
    void Awake() override {
        ++awakes;
        if (onAwake) onAwake(*this);
    }
    void Update() override {
        ++updates;
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        ++destroys;
        if (onDestroy) onDestroy(*this);
    }
};

using Reentrancy = WorldTest;

TEST_F(Reentrancy, OnDestroyMayDestroyAnotherObject) {
    auto& b = scene().CreateGameObject("b").AddComponent<Hooked>();
    auto& a = scene().CreateGameObject("a").AddComponent<Hooked>();
    auto bLife = b.weak_from_this();
    a.onDestroy = [&b](Hooked& self) { self.scene().Destroy(b.gameObject()); };
    // Only a is doomed beforehand. b is doomed from a's OnDestroy, while the frame is already
    // destroying, and one frame must still remove both.
    scene().Destroy(a.gameObject());
    Frame();
    EXPECT_TRUE(bLife.expired());
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Reentrancy, AComponentAloneWhoseOnDestroyDestroysItsObject) {
    auto& object = scene().CreateGameObject("o");
    auto& first = object.AddComponent<Hooked>();
    object.AddComponent<Hooked>();
    // The object is doomed by a component that is itself being destroyed, so the same component
    // comes up again as part of its object.
    first.onDestroy = [](Hooked& self) { self.scene().Destroy(self.gameObject()); };
    scene().Destroy(first);
    Frame();
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Reentrancy, ComponentsAddedToADoomedObjectGoWithIt) {
    auto& object = scene().CreateGameObject("o");
    auto& first = object.AddComponent<Hooked>();
    // The component added here has no hook of its own, so the chain ends after one addition.
    first.onDestroy = [](Hooked& self) { self.gameObject().AddComponent<Hooked>(); };
    scene().Destroy(object);
    object.AddComponent<Hooked>();
    Frame();
    Frame();
    EXPECT_EQ(scene().objectCount(), 0u);
}

TEST_F(Reentrancy, ChildrenAreTakenAsTheyAreAtTheEndOfTheFrame) {
    auto& parent = scene().CreateGameObject("parent");
    auto& kept = scene().CreateGameObject("kept", &parent.transform()).AddComponent<Hooked>();
    auto& keeper = scene().CreateGameObject("keeper");
    scene().Destroy(parent);
    // Added after the parent was doomed and before the frame ends, and it must still go with the
    // parent.
    auto& late = scene().CreateGameObject("late", &parent.transform()).AddComponent<Hooked>();
    auto lateLife = late.weak_from_this();
    kept.transform().SetParent(&keeper.transform());  // moved out before the end: goes anyway, cleanly
    Frame();
    EXPECT_TRUE(lateLife.expired());
    EXPECT_EQ(keeper.transform().childCount(), 0) << "no pointer to a freed child is left behind";
    Frame();
    // Only keeper is left; parent, late and the moved child are gone.
    EXPECT_EQ(scene().objectCount(), 1u);
}

TEST_F(Reentrancy, WorkScheduledInOnDestroyEndsWithTheComponent) {
    std::vector<long long> seen;
    auto& doomed = scene().CreateGameObject("d").AddComponent<Hooked>();
    doomed.onDestroy = [&seen](Hooked& self) {
        self.StartRoutine(self.TwoFrames(seen));
        self.Invoke("Later", 0, [&seen] { seen.push_back(-1); });
    };
    scene().Destroy(doomed.gameObject());
    Frame();
    Frame();
    // The first part noted its frame number at once. Neither the part after the wait nor the
    // delayed -1 may follow, even with a second frame.
    EXPECT_EQ(seen.size(), 1u) << "only the routine's first part ran";
}

TEST_F(Reentrancy, ARoutineStartedInAnUpdateResumesNextFrame) {
    std::vector<long long> seen;
    auto& worker = scene().CreateGameObject("w").AddComponent<Hooked>();
    worker.onUpdate = [&seen](Hooked& self) {
        // Started in the first update only, so the list holds frame 1 from the start and frame 2
        // from the resume.
        if (self.updates == 1) self.StartRoutine(self.TwoFrames(seen));
    };
    Frame();
    Frame();
    EXPECT_EQ(seen, (std::vector<long long>{1, 2}));
}

TEST_F(Reentrancy, ActivationWakesEveryChildEvenWhenOneLeavesItsParent) {
    auto& parent = scene().CreateGameObject("parent");
    parent.SetActive(false);
    std::vector<Hooked*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(&scene().CreateGameObject("c", &parent.transform()).AddComponent<Hooked>());
    }
    // The first child leaves the parent's list and the second adds to it while that list is being
    // worked through. A plain walk by index would skip a child here.
    children[0]->onAwake = [](Hooked& self) { self.transform().SetParent(nullptr); };
    children[1]->onAwake = [](Hooked& self) {
        self.scene().CreateGameObject("sibling", self.transform().parent());
    };
    parent.SetActive(true);
    for (Hooked* c : children) EXPECT_EQ(c->awakes, 1);
}

TEST_F(Reentrancy, MovingUnderAnActiveParentWakesTheObject) {
    auto& hidden = scene().CreateGameObject("hidden");
    hidden.SetActive(false);
    auto& child = scene().CreateGameObject("child", &hidden.transform()).AddComponent<Hooked>();
    EXPECT_EQ(child.awakes, 0);
    child.transform().SetParent(nullptr);
    // The move itself wakes the component, before any frame runs.
    EXPECT_EQ(child.awakes, 1);
    Frame();
    EXPECT_EQ(child.updates, 1);
}

TEST_F(Reentrancy, WhatAnAwakeBuildsWakesAfterItInBuildOrder) {
    std::vector<std::string> order;
    {
        // The open scope keeps both components from waking until their hooks are set.
        engine::Scene::BuildScope scope(scene());
        auto& first = scene().CreateGameObject("first").AddComponent<Hooked>();
        auto& second = scene().CreateGameObject("second").AddComponent<Hooked>();
        first.onAwake = [&order](Hooked& self) {
            order.push_back("first begins");
            {
                engine::Scene::BuildScope inner(self.scene());
                self.scene().CreateGameObject("built").AddComponent<Hooked>().onAwake = [&order](Hooked&) {
                    order.push_back("built");
                };
            }
            order.push_back("first ends");
        };
        second.onAwake = [&order](Hooked&) { order.push_back("second"); };
    }
    // The inner scope ends inside first's Awake, but nothing wakes inside another creation step: "built"
    // was built after "second", so it wakes after it.
    EXPECT_EQ(order, (std::vector<std::string>{"first begins", "first ends", "second", "built"}));
}

TEST_F(Reentrancy, FlushingInsideAFrameWaitsForTheFrameEnd) {
    auto& doomed = scene().CreateGameObject("doomed").AddComponent<Hooked>();
    auto& flusher = scene().CreateGameObject("flusher").AddComponent<Hooked>();
    flusher.onUpdate = [&doomed](Hooked& self) {
        // In the second frame doomed has been freed, so the hook must return before it touches the
        // reference.
        if (self.updates != 1) return;
        self.scene().Destroy(doomed.gameObject());
        self.scene().FlushDestroyed();
        // Counts no OnDestroy yet: inside a frame the flush does nothing at once, which also keeps
        // doomed valid for this line.
        EXPECT_EQ(doomed.destroys, 0);
    };
    auto life = doomed.weak_from_this();
    Frame();
    Frame();
    EXPECT_TRUE(life.expired());
}

// A plain TEST without the fixture, whose own scene would otherwise still be current at the end.
TEST(CurrentScene, TheNewestLiveSceneIsCurrentWhateverOrderTheyEnd) {
    auto a = std::make_unique<engine::Scene>();
    auto b = std::make_unique<engine::Scene>();
    EXPECT_EQ(&engine::Scene::Current(), b.get());
    a.reset();
    EXPECT_EQ(&engine::Scene::Current(), b.get());
    b.reset();
    EXPECT_FALSE(engine::Scene::HasCurrent());
}

// A pooled piece on its way out at the end of the frame is not handed out again.
class Piece : public Component, public IPoolObj {
  public:
    PoolTag Tag() const override { return PoolTag::Dirt; }
    GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override {}
    void OnTakeFromPool() override {}
};

TEST_F(Reentrancy, APooledObjectBeingDestroyedIsNotTakenAgain) {
    {
        // Holds back the pool manager's Awake until its _pools have been filled in.
        engine::Scene::BuildScope scope(scene());
        scene().CreateGameObject("pools").AddComponent<PoolManager>()._pools = {
            {PoolTag::Dirt, {"piece", [](GameObject& o) { o.AddComponent<Piece>(); }}, 0, 4}};
    }
    IPoolObj* piece = PoolManager::TakeFromPool(PoolTag::Dirt);
    PoolManager::ReturnedToPool(piece);
    // The piece is now back in the pool and doomed at once. No frame runs before the next take, so
    // it still exists and could be handed out by mistake.
    scene().Destroy(piece->GetSceneObject());
    EXPECT_NE(PoolManager::TakeFromPool(PoolTag::Dirt), piece);
}

}  // namespace
