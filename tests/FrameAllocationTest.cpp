#include <gtest/gtest.h>

#include "core/PoolManager.h"
#include "core/PoolObject.h"
#include "engine/platform/Application.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameSystem.h"
#include "engine/time/Routine.h"
#include "miners/MinersController.h"
#include "scene/GameScene.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {

// Starts a short routine every frame and a delayed call every few frames, as flying pieces and the
// minecart do in play.
class Busy : public engine::Component {
    engine::Routine Hop() {
        for (int i = 0; i < 3; ++i) co_await engine::NextFrame();
    }

  protected:
    void Update() override {
        StartRoutine(Hop());
        if (time().frameCount() % 10 == 0) Invoke("Tick", 0.05f, [this] { ++ticks_; });
        // Pieces go out of their pool and back, as dug and paid pieces do.
        if (IPoolObj* piece = PoolManager::TakeFromPool(PoolTag::Resource))
            PoolManager::ReturnedToPool(piece);
    }

  private:
    int ticks_ = 0;
};

using FrameAllocations = WorldTest;

TEST_F(FrameAllocations, AWarmFrameAllocatesNothing) {
    TempDir data;
    engine::Application::SetPersistentDataPath(data.path().string());
    // Without a crew: on its own the game gathers no pieces yet, so each hit makes a new one (the crew's
    // frames are checked with the pieces taken away, in MinerAllocationTest).
    BuildGameScene(scene()).roster->isLoaded = true;
    PoolManager::Instance()._pools = {
        {PoolTag::Resource, {"piece", [](engine::GameObject& o) { o.AddComponent<PoolObject>(); }}, 4, 8}};
    PoolManager::Instance().CreatePool();
    scene().CreateGameObject("busy").AddComponent<Busy>();
    for (int i = 0; i < 120; ++i) Frame();  // warm: stores and routine frames reach their sizes

    AllocationCounter counter;
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(counter.count(), 0u);
}

// Something physics or drawing would register: counts its enable steps and moves a little every frame.
class Body : public engine::Component {
  public:
    int enables = 0;

  protected:
    void OnEnable() override { ++enables; }
    void Update() override {
        transform().SetLocalPosition(transform().localPosition() + engine::Vector3{0, 0.01f, 0});
    }
};

// Churns the activation path every frame the way play does: pieces out of their pool and back, an object
// switched off and on, a component disabled and enabled, a child moved between an active and an inactive
// parent; and waits for the end of the frame and for seconds.
class Churner : public engine::Component {
  public:
    engine::GameObject* toggled = nullptr;
    Body* switched = nullptr;
    engine::Transform* mover = nullptr;
    engine::Transform* shown = nullptr;
    engine::Transform* hidden = nullptr;

  protected:
    void Update() override {
        if (IPoolObj* piece = PoolManager::TakeFromPool(PoolTag::Resource))
            PoolManager::ReturnedToPool(piece);
        toggled->SetActive(!toggled->activeSelf());
        switched->SetEnabled(!switched->enabled());
        mover->SetParent(mover->parent() == shown ? hidden : shown);
        StartRoutine(Flight());
    }

  private:
    engine::Routine Flight() {
        co_await engine::EndOfFrame();
        co_await engine::WaitForSeconds{0.05};
    }
};

// Walks the active lists as the renderer and physics sync do, reading world poses.
class Walker : public engine::FrameSystem {
  public:
    float sum = 0;
    void Step(engine::Scene& scene, float) override {
        for (Body* body : scene.ActiveComponents<Body>()) sum += body->transform().position().y;
        for (PoolObject* piece : scene.ActiveComponents<PoolObject>()) sum += piece->transform().position().y;
        sum += static_cast<float>(scene.ActiveComponents<engine::Component>().size());
    }
};

TEST_F(FrameAllocations, AWarmFrameThatWalksTheActiveListsAndSwitchesObjectsAllocatesNothing) {
    {
        engine::Scene::BuildScope scope(scene());
        scene().CreateGameObject("pools").AddComponent<PoolManager>()._pools = {
            {PoolTag::Resource,
             {"piece", [](engine::GameObject& o) { o.AddComponent<PoolObject>(); }},
             4,
             8}};
    }
    auto& holder = scene().CreateGameObject("holder");
    for (int i = 0; i < 50; ++i) scene().CreateGameObject("body", &holder.transform()).AddComponent<Body>();
    auto& churner = scene().CreateGameObject("churner").AddComponent<Churner>();
    churner.toggled = &scene().CreateGameObject("toggled");
    churner.toggled->AddComponent<Body>();
    churner.switched = &scene().CreateGameObject("switched").AddComponent<Body>();
    churner.shown = &scene().CreateGameObject("shown").transform();
    auto& hidden = scene().CreateGameObject("hidden");
    hidden.SetActive(false);
    churner.hidden = &hidden.transform();
    auto& mover = scene().CreateGameObject("mover", churner.shown);
    mover.AddComponent<Body>();
    churner.mover = &mover.transform();
    auto walker = std::make_unique<Walker>();
    Walker& walking = *walker;
    scene().AddSystem(engine::FramePhase::BeforeDraw, std::move(walker));
    for (int i = 0; i < 120; ++i) Frame();  // warm

    AllocationCounter counter;
    for (int i = 0; i < 600; ++i) {
        holder.transform().SetPosition({0, static_cast<float>(i % 7), 0});  // every body's world pose moves
        Frame();
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(walking.sum, 0.0f);
    EXPECT_GE(mover.GetComponent<Body>()->enables, 300) << "the moved child was enabled every other frame";
}

}  // namespace
