#include <gtest/gtest.h>

#include "core/PoolManager.h"
#include "core/PoolObject.h"
#include "engine/Application.h"
#include "engine/Component.h"
#include "engine/Routine.h"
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
    BuildGameScene(scene());
    PoolManager::Instance()._pools = {
        {PoolTag::Resource, {"piece", [](engine::GameObject& o) { o.AddComponent<PoolObject>(); }}, 4, 8}};
    PoolManager::Instance().CreatePool();
    scene().CreateGameObject("busy").AddComponent<Busy>();
    for (int i = 0; i < 120; ++i) Frame();  // warm: stores and routine frames reach their sizes

    AllocationCounter counter;
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
