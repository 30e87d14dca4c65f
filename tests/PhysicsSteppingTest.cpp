#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "support/MineBoxes.h"
#include "support/PhysicsFixture.h"

// The step itself: fixed steps from the frame time, and the falls the world flies without Bullet.

namespace {

using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;
using physics_test::kTop;
using namespace mine_boxes;

}  // namespace

TEST_F(PhysicsTest, FixedStepsFollowTheFrameTime) {
    engine::PhysicsWorld& world = physics();
    struct Case {
        float frameTime;
        int frames;
        std::uint64_t steps;
    };
    const Case cases[] = {
        {1.0f / 60, 60, 60},  // one step a frame
        {1.0f / 120, 60, 30},
        {1.0f / 30, 30, 60},
        {0.25f, 4, 4 * engine::PhysicsWorld::kMaxStepsPerFrame},  // a stall drops what it cannot catch up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTime);
        const std::uint64_t before = world.stepCount();
        for (int i = 0; i < c.frames; ++i) Frame(c.frameTime);
        const auto steps = world.stepCount() - before;
        EXPECT_GE(steps + 1, c.steps);
        EXPECT_LE(steps, c.steps);
    }
}

// Pieces lying on one another fall together when the cell under them goes: moving alike they cannot press
// into each other, so the world flies them both until they near the layer below, where they land as before.
TEST_F(PhysicsTest, AHeapFallingTogetherFliesUntilItNearsTheLayerBelow) {
    MakeCell(scene(), {0, -kLayerHeight, 0});
    GameObject& cell = MakeCell(scene(), {});
    GameObject& lower = MakePiece(scene(), {0.1f, kTop + 0.15f, 0.0f});
    Run(90);
    GameObject& upper = MakePiece(scene(), {0.1f, kTop + 0.35f, 0.0f});
    ASSERT_TRUE(RunUntilResting(upper));
    Run(40);
    cell.SetActive(false);
    int bothFlying = 0;
    for (int i = 0; i < 30; ++i) {
        Frame();
        bothFlying += physics().counts().flying == 2 ? 1 : 0;
    }
    EXPECT_GE(bothFlying, 25);
    ASSERT_TRUE(RunUntilResting(lower));
    ASSERT_TRUE(RunUntilResting(upper));
    EXPECT_NEAR(lower.transform().position().y, 0.1f, 0.01f);
    EXPECT_NEAR(upper.transform().position().y, 0.3f, 0.01f);
}

// Pieces falling through empty space leave Bullet and the world moves them itself, as Bullet would: they
// fall at the same pace, rays see them, and they land on what lies below as any piece does.
TEST_F(PhysicsTest, BodiesFallingWithNothingNearFlyAndLandAsBefore) {
    MakeCell(scene(), {});
    constexpr float kDrop = 8.0f;
    // Side by side, 0.1 apart: falling alike they cannot meet, and neither holds the other in Bullet.
    GameObject& left = MakePiece(scene(), {-0.15f, kTop + kDrop, 0});
    GameObject& right = MakePiece(scene(), {0.15f, kTop + kDrop, 0});
    const float g = -physics().gravity().y;
    constexpr float dt = engine::PhysicsWorld::kFixedStep;
    int flyingFrames = 0;
    for (int n = 1; n <= 60; ++n) {
        Frame();
        flyingFrames += physics().counts().flying == 2 ? 1 : 0;
        // Semi-implicit steps from rest: v = -g dt n, y = y0 - g dt^2 n (n + 1) / 2.
        const float fallen = g * dt * dt * static_cast<float>(n * (n + 1)) / 2;
        ASSERT_NEAR(left.transform().position().y, kTop + kDrop - fallen, 1e-3f) << "step " << n;
        ASSERT_NEAR(BodyOf(right).velocity().y, -g * dt * static_cast<float>(n), 1e-3f) << "step " << n;
        ASSERT_TRUE(Simulated(left));
    }
    EXPECT_GE(flyingFrames, 20) << "out of Bullet once alone for a while";
    EXPECT_EQ(left.transform().position().x, -0.15f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), {0.15f, kTop + kDrop + 1, 0}, Vector3::down(), kDrop + 1,
                                 LayerMask::FromLayers({kPieceLayer}), hit));
    EXPECT_EQ(hit.gameObject(), &right);
    EXPECT_NEAR(hit.point.y, right.transform().position().y + kPieceSize / 2, 1e-4f);

    ASSERT_TRUE(RunUntilResting(left));
    ASSERT_TRUE(RunUntilResting(right));
    for (GameObject* piece : {&left, &right}) {
        EXPECT_NEAR(piece->transform().position().y, kTop + kPieceSize / 2, 0.005f);
    }
    EXPECT_LT(left.transform().position().x, right.transform().position().x - kPieceSize + 0.01f);
    Run(40);
    EXPECT_EQ(physics().counts().simulated, 0);
}

// The step reads a box again only when the game moved it: its own moves of the bodies it flies or
// simulates are already known, so a thousand pieces falling far from the mine cost it no poll.
TEST_F(PhysicsTest, TheStepRereadsOnlyTheBoxesTheGameMoved) {
    MakeCell(scene(), {});
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 8; ++i) pieces.push_back(&MakePiece(scene(), {-2.0f + 0.5f * i, kTop + 40, 0}));
    Run(30);
    ASSERT_EQ(physics().counts().flying, 8) << "apart and far above the cell, all fly";
    EXPECT_EQ(physics().counts().polled, 0);
    for (int i : {2, 5}) {
        Vector3 p = pieces[static_cast<std::size_t>(i)]->transform().position();
        p.y += 1;
        pieces[static_cast<std::size_t>(i)]->transform().SetPosition(p);
    }
    Frame();
    EXPECT_EQ(physics().counts().polled, 2);
    Frame();
    EXPECT_EQ(physics().counts().polled, 0);
}
