#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/MineBoxes.h"
#include "support/PhysicsFixture.h"

// Pieces the game moves (kinematic flights, landings) and the contacts between pieces.

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using physics_test::kTop;
using physics_test::Script;
using namespace mine_boxes;

}  // namespace

TEST_F(PhysicsTest, AKinematicPieceMovedByAScriptIsNotPulledByGravity) {
    MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {-1.0f, 3.0f, 0.0f});
    BodyOf(piece).SetKinematic(true);  // gravity stays on: kinematic alone keeps it out of gravity's way
    piece.AddComponent<Script>([](Script& s, int frame) {
        s.transform().SetPosition({-1.0f + 0.01f * static_cast<float>(frame), 3.0f, 0.0f});
    });
    Run(120);
    EXPECT_EQ(piece.transform().position(), (Vector3{-1.0f + 0.01f * 119, 3.0f, 0.0f}));
    EXPECT_TRUE(Simulated(piece));
    EXPECT_EQ(BodyOf(piece).velocity(), Vector3::zero());
    EXPECT_FALSE(BodyOf(piece).IsSleeping());
}

// The end of a piece's flight: in one frame update the body turns dynamic and the piece is placed exactly
// on its end point; physics must take the game's position, not the last one it knew.
TEST_F(PhysicsTest, ALandingPieceFallsFromWhereTheGamePutIt) {
    MakeCell(scene(), {});
    const Vector3 start{-2.0f, kTop + 2.0f, 0.0f};
    const Vector3 end{0.3f, kTop + 0.5f, 0.2f};
    GameObject& piece = MakePiece(scene(), start);
    BodyOf(piece).SetKinematic(true);
    BodyOf(piece).SetUseGravity(false);
    constexpr int kLanding = 45;
    piece.AddComponent<Script>([&](Script& s, int frame) {
        if (frame < kLanding) {
            s.transform().SetPosition(engine::Lerp(start, end, static_cast<float>(frame) / kLanding));
        } else if (frame == kLanding) {
            Rigidbody& body = BodyOf(s.gameObject());
            body.SetUseGravity(true);
            body.SetKinematic(false);
            s.transform().SetPosition(end);
        }
    });
    Run(kLanding + 1);
    const Vector3 landed = piece.transform().position();
    EXPECT_EQ(landed.x, end.x);
    EXPECT_EQ(landed.z, end.z);
    EXPECT_LE(landed.y, end.y);
    EXPECT_GT(landed.y, end.y - 0.01f);  // one step of falling from rest
    ASSERT_TRUE(RunUntilResting(piece));
    EXPECT_NEAR(piece.transform().position().y, kTop + 0.1f, 0.005f);
    EXPECT_NEAR(piece.transform().position().x, end.x, 0.01f);
}

// A resting piece is a fixed box to the step until a contact pushes it hard enough.
TEST_F(PhysicsTest, AFastPieceKnocksARestingOneAsideAndASlowOneLeavesItBe) {
    struct Case {
        std::string name;
        float speed;  // of the second piece sliding into the first
        float mass;
        bool moves;
    };
    const Case cases[] = {
        {"slow", 0.25f, 1, false}, {"fast", 3.0f, 1, true}, {"slow but heavy", 0.45f, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene(3);
        MakeCell(scene, {});
        GameObject& resting = MakePiece(scene, {0.1f, kTop + 0.1f, 0});
        for (int i = 0; i < 60; ++i) scene.Step(1.0f / 60);
        ASSERT_TRUE(BodyOf(resting).IsSleeping());
        const Vector3 before = resting.transform().position();
        GameObject& sliding = MakePiece(scene, {before.x - kPieceSize - 0.005f, before.y + 0.001f, 0});
        BodyOf(sliding).SetMass(c.mass);
        BodyOf(sliding).SetVelocity({c.speed, 0, 0});
        for (int i = 0; i < 120; ++i) scene.Step(1.0f / 60);
        const float moved = resting.transform().position().x - before.x;
        if (c.moves) {
            EXPECT_GT(moved, 0.02f);
        } else {
            EXPECT_EQ(moved, 0.0f);
            EXPECT_LT(sliding.transform().position().x, before.x - kPieceSize + 0.01f);  // stopped against it
        }
    }
}

// The game lands pieces exactly on their end point, often inside a piece already lying there: the two push
// apart, rather than the resting one holding still like a cell while the new one is shot out of it.
TEST_F(PhysicsTest, APiecePutInsideARestingOnePushesItAside) {
    MakeCell(scene(), {});
    GameObject& resting = MakePiece(scene(), {0, kTop + 0.1f, 0});
    ASSERT_TRUE(RunUntilResting(resting));
    MakePiece(scene(), {0.1f, kTop + 0.1f, 0.0f});
    Run(120);
    EXPECT_LT(resting.transform().position().x, -0.01f);
    EXPECT_NEAR(resting.transform().position().y, kTop + 0.1f, 0.01f);
}

TEST_F(PhysicsTest, AKinematicPieceSweptThroughARestingOnePushesItAside) {
    MakeCell(scene(), {});
    GameObject& resting = MakePiece(scene(), {0, kTop + 0.12f, 0});
    ASSERT_TRUE(RunUntilResting(resting));
    Run(40);
    GameObject& sweeper = MakePiece(scene(), {-0.5f, kTop + 0.1f, 0});
    BodyOf(sweeper).SetKinematic(true);
    sweeper.AddComponent<Script>([](Script& s, int frame) {
        s.transform().SetPosition({-0.5f + 0.01f * static_cast<float>(std::min(frame, 60)), kTop + 0.1f, 0});
    });
    Run(120);
    // The sweeper's front ends at x = 0.2: the piece it met lies beyond it, not inside it.
    EXPECT_GT(resting.transform().position().x, 0.25f);
    EXPECT_NEAR(sweeper.transform().position().x, 0.1f, 1e-5f);
}

// A kinematic piece only pushes bodies: carried over cells with nothing loose near, it keeps them out of the
// step (they cannot feel it), and a resting piece it passes without touching stays out too.
TEST_F(PhysicsTest, AKinematicPieceCarriedOverCellsLeavesThemOutOfTheStep) {
    GameObject& cell = MakeCell(scene(), {});
    GameObject& next = MakeCell(scene(), {1.1f, 0, 0});
    GameObject& resting = MakePiece(scene(), {0.9f, kTop + kPieceSize / 2, 0.4f});
    ASSERT_TRUE(RunUntilResting(resting));
    Run(40);
    GameObject& carried = MakePiece(scene(), {-0.5f, kTop + 0.15f, 0});
    BodyOf(carried).SetKinematic(true);
    BodyOf(carried).SetUseGravity(false);
    carried.AddComponent<Script>([](Script& s, int frame) {
        s.transform().SetPosition({-0.5f + 0.02f * static_cast<float>(frame), kTop + 0.15f, 0});
    });
    for (int i = 0; i < 90; ++i) {
        Frame();
        ASSERT_TRUE(Simulated(carried)) << "frame " << i;
        ASSERT_FALSE(Simulated(cell)) << "frame " << i;
        ASSERT_FALSE(Simulated(next)) << "frame " << i;
        ASSERT_FALSE(Simulated(resting)) << "frame " << i;
    }
    EXPECT_TRUE(BodyOf(resting).IsSleeping());
}

// A piece landing on or among resting ones settles soon: contacts that only jitter in place do not keep it
// (or what it woke) awake, and it still lies where the push left it, on what holds it up.
TEST_F(PhysicsTest, APieceLandingAmongRestingOnesSettlesSoon) {
    struct Case {
        std::string name;
        Vector3 at;  // where the landing piece is put, at rest
    };
    const Case cases[] = {
        {"on the bare cell", {-0.3f, kTop + kPieceSize / 2, -0.3f}},
        {"beside a resting one", {0.1f + kPieceSize + 0.002f, kTop + kPieceSize / 2, 0}},
        {"half inside a resting one", {0.2f, kTop + kPieceSize / 2, 0}},
        {"on top of a resting one", {0.12f, kTop + 1.5f * kPieceSize + 0.01f, 0.02f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene(3);
        MakeCell(scene, {});
        GameObject& resting = MakePiece(scene, {0.1f, kTop + kPieceSize / 2, 0});
        for (int i = 0; i < 120; ++i) scene.Step(1.0f / 60);
        ASSERT_TRUE(BodyOf(resting).IsSleeping());
        GameObject& landed = MakePiece(scene, c.at);
        int frames = 0;
        while (frames < 600 && !(BodyOf(landed).IsSleeping() && BodyOf(resting).IsSleeping())) {
            scene.Step(1.0f / 60);
            ++frames;
        }
        EXPECT_LE(frames, 24);
        for (GameObject* piece : {&landed, &resting}) {
            const float y = piece->transform().position().y;
            EXPECT_TRUE(std::abs(y - (kTop + kPieceSize / 2)) < 0.01f ||
                        std::abs(y - (kTop + 1.5f * kPieceSize)) < 0.02f)
                << "rests on the cell or on the other piece, at " << y;
        }
    }
}
