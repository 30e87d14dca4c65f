#pragma once

#include <functional>
#include <utility>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "support/MineBoxes.h"
#include "support/WorldTest.h"

// A world of the mine's boxes (support/MineBoxes.h) stepped frame by frame, for the physics tests.
class PhysicsTest : public WorldTest {
  protected:
    engine::PhysicsWorld& physics() { return scene().physics(); }

    // Frames until the body rests (at most `limit`); false if it never did.
    bool RunUntilResting(engine::GameObject& piece, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (mine_boxes::BodyOf(piece).IsSleeping()) return true;
        }
        return false;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
};

namespace physics_test {

constexpr float kTop = mine_boxes::kLayerHeight;  // top face of a cell standing at the origin

// Moves its object along a path in its frame update, as the piece flights and the minecart do.
class Script : public engine::Component {
  public:
    explicit Script(std::function<void(Script&, int)> step) : step_(std::move(step)) {}

  protected:
    void Update() override { step_(*this, frame_++); }

  private:
    std::function<void(Script&, int)> step_;
    int frame_ = 0;
};

}  // namespace physics_test
