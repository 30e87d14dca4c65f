#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/MineBoxes.h"
#include "support/WorldTest.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;
using namespace mine_boxes;

constexpr float kTop = kLayerHeight;  // top face of a cell standing at the origin

class PhysicsTest : public WorldTest {
  protected:
    engine::PhysicsWorld& physics() { return scene().physics(); }

    // Frames until the body rests (at most `limit`); false if it never did.
    bool RunUntilResting(GameObject& piece, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (BodyOf(piece).IsSleeping()) return true;
        }
        return false;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) Frame();
    }
};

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

TEST_F(PhysicsTest, APieceDroppedAboveACellComesToRestOnItsTopAndLeavesTheStep) {
    struct Case {
        std::string name;
        Vector3 center;
        Vector3 size;
        float scale;
        float restingY;  // where the object's origin ends up
    };
    const Case cases[] = {
        {"a 0.2 box", {}, {0.2f, 0.2f, 0.2f}, 1.0f, kTop + 0.1f},
        {"a unit box scaled to 0.15", {}, {1, 1, 1}, 0.15f, kTop + 0.075f},
        {"a box standing on its origin", {0, 0.5f, 0}, {1, 1, 1}, 0.25f, kTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene(3);
        MakeCell(scene, {});
        GameObject& piece = scene.CreateGameObject("piece");
        piece.transform().SetPosition({0.2f, 4.0f, -0.1f});
        piece.transform().SetLocalScale({c.scale, c.scale, c.scale});
        piece.AddComponent<BoxCollider>(c.center, c.size);
        Rigidbody& body = piece.AddComponent<Rigidbody>();
        int frames = 0;
        while (!body.IsSleeping() && frames < 600) {
            scene.Step(1.0f / 60);
            ++frames;
        }
        ASSERT_TRUE(body.IsSleeping());
        const Vector3 p = piece.transform().position();
        EXPECT_NEAR(p.y, c.restingY, 0.005f);
        EXPECT_NEAR(p.x, 0.2f, 0.03f);
        EXPECT_NEAR(p.z, -0.1f, 0.03f);
        // Flat on a face (a hard landing may turn it about the vertical).
        EXPECT_GT(engine::Dot(piece.transform().up(), Vector3::up()), std::cos(1.0f * engine::kDeg2Rad));
        // Resting, and nothing moves: the world steps nothing at all.
        for (int i = 0; i < 40; ++i) scene.Step(1.0f / 60);
        EXPECT_EQ(scene.physics().counts().simulated, 0);
        EXPECT_EQ(scene.physics().counts().colliders, 2);
        EXPECT_EQ(piece.transform().position(), p);
    }
}

TEST_F(PhysicsTest, RaysHitTheBoxesOnTheirMaskAndReportTheHitObject) {
    GameObject& cell = MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {0.0f, kTop + 0.3f, 0.0f});
    ASSERT_TRUE(RunUntilResting(piece));
    Run(40);
    ASSERT_FALSE(Simulated(cell));  // rays see boxes that are out of the step
    ASSERT_FALSE(Simulated(piece));
    const float pieceTop = piece.transform().position().y + kPieceSize / 2;

    struct Case {
        std::string name;
        Vector3 origin;
        Vector3 direction;
        float maxDistance;
        LayerMask mask;
        GameObject* expected;  // null: no hit
        float hitY;
    };
    const Case cases[] = {
        {"through the piece to the cell",
         {0, 5, 0},
         Vector3::down(),
         10,
         LayerMask::FromLayers({kCellLayer}),
         &cell,
         kTop},
        {"the piece first",
         {0, 5, 0},
         Vector3::down(),
         10,
         LayerMask::FromLayers({kCellLayer, kPieceLayer}),
         &piece,
         pieceTop},
        {"a mask without the cell's layer",
         {0.4f, 5, 0.4f},
         Vector3::down(),
         10,
         LayerMask::FromLayers({kPieceLayer, 3}),
         nullptr,
         0},
        {"too short", {0.4f, 5, 0.4f}, Vector3::down(), 2.5f, LayerMask::Everything(), nullptr, 0},
        {"beside the cell", {0.6f, 5, 0}, Vector3::down(), 10, LayerMask::Everything(), nullptr, 0},
        {"pointing away", {0.4f, 5, 0.4f}, Vector3::up(), 10, LayerMask::Everything(), nullptr, 0},
        {"from inside the cell", {0.4f, 1, 0.4f}, Vector3::down(), 10, LayerMask::Everything(), nullptr, 0},
        {"up into its bottom", {0.4f, -3, 0.4f}, Vector3::up(), 10, LayerMask::Everything(), &cell, 0.0f},
        {"a slanted ray",
         {-2.0f, kTop + 2.0f, 0.3f},
         Vector3{1, -1, 0},
         10,
         LayerMask::FromLayers({kCellLayer}),
         &cell,
         kTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool hitSomething =
            Physics::Raycast(scene(), c.origin, c.direction, c.maxDistance, c.mask, hit);
        ASSERT_EQ(hitSomething, c.expected != nullptr);
        if (!hitSomething) continue;
        EXPECT_EQ(hit.gameObject(), c.expected);
        EXPECT_EQ(hit.transform(), &c.expected->transform());
        EXPECT_NEAR(hit.point.y, c.hitY, 1e-3f);
        EXPECT_NEAR(hit.distance, engine::Distance(c.origin, hit.point), 1e-3f);
    }

    // The game's height rule: the hit object's own position, not the point hit.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), {0.3f, 6, 0.3f}, Vector3::down(), 10,
                                 LayerMask::FromLayers({kCellLayer}), hit));
    EXPECT_EQ(hit.transform()->position().y, 0.0f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    ASSERT_TRUE(
        Physics::Raycast(scene(), {0, 6, 0}, Vector3::down(), 10, LayerMask::FromLayers({kPieceLayer}), hit));
    EXPECT_EQ(hit.rigidbody(), &BodyOf(piece));

    // An inactive cell is out of the world, for rays too, at once.
    cell.SetActive(false);
    EXPECT_FALSE(
        Physics::Raycast(scene(), {0.4f, 5, 0.4f}, Vector3::down(), 10, LayerMask::Everything(), hit));
    cell.SetActive(true);
    EXPECT_TRUE(
        Physics::Raycast(scene(), {0.4f, 5, 0.4f}, Vector3::down(), 10, LayerMask::Everything(), hit));
}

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

TEST_F(PhysicsTest, PiecesRestingOnACellFallWhenTheCellGoes) {
    struct Case {
        std::string name;
        std::function<void(engine::Scene&, GameObject&)> remove;
    };
    const Case cases[] = {
        {"deactivated", [](engine::Scene&, GameObject& cell) { cell.SetActive(false); }},
        {"destroyed", [](engine::Scene& scene, GameObject& cell) { scene.Destroy(cell); }},
        {"its collider disabled",
         [](engine::Scene&, GameObject& cell) { cell.GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"its parent deactivated",
         [](engine::Scene&, GameObject& cell) { cell.transform().parent()->gameObject().SetActive(false); }},
        {"moved away",
         [](engine::Scene&, GameObject& cell) {
             cell.transform().SetPosition({5, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene(3);
        auto step = [&scene](int frames) {
            for (int i = 0; i < frames; ++i) scene.Step(1.0f / 60);
        };
        MakeCell(scene, {0, -kLayerHeight, 0});
        GameObject& holder = scene.CreateGameObject("floor");
        GameObject& cell = MakeCell(scene, {}, &holder.transform());
        // A piece on the cell and a second one on top of the first.
        GameObject& lower = MakePiece(scene, {0.1f, kTop + 0.15f, 0.0f});
        step(90);
        GameObject& upper = MakePiece(scene, {0.1f, kTop + 0.35f, 0.0f});
        step(150);
        ASSERT_TRUE(BodyOf(lower).IsSleeping());
        ASSERT_TRUE(BodyOf(upper).IsSleeping());
        ASSERT_NEAR(upper.transform().position().y, kTop + 0.3f, 0.01f);
        ASSERT_FALSE(Simulated(lower));

        c.remove(scene, cell);
        step(300);
        EXPECT_TRUE(BodyOf(lower).IsSleeping());
        EXPECT_NEAR(lower.transform().position().y, 0.1f, 0.01f);
        EXPECT_NEAR(upper.transform().position().y, 0.3f, 0.01f);
    }
}

TEST_F(PhysicsTest, ARestingPieceTakenOutOfTheStepComesBackWhereItWas) {
    MakeCell(scene(), {});
    MakeCell(scene(), {1.1f, 0, 0});
    GameObject& resting = MakePiece(scene(), {0.3f, kTop + 0.3f, 0.1f});
    ASSERT_TRUE(RunUntilResting(resting));
    Run(40);
    ASSERT_FALSE(Simulated(resting));
    const Vector3 position = resting.transform().position();
    const Quaternion rotation = resting.transform().rotation();

    // A piece falls past it, close enough to bring it into the step (a few centimetres beside it), and
    // lands beside it.
    GameObject& falling = MakePiece(scene(), {0.3f + kPieceSize + 0.035f, kTop + 2.0f, 0.1f});
    bool broughtBack = false;
    for (int i = 0; i < 240; ++i) {
        Frame();
        broughtBack = broughtBack || Simulated(resting);
        EXPECT_TRUE(BodyOf(resting).IsSleeping());
    }
    EXPECT_TRUE(broughtBack);
    ASSERT_TRUE(BodyOf(falling).IsSleeping());
    Run(40);
    EXPECT_FALSE(Simulated(resting));
    EXPECT_EQ(resting.transform().position(), position);
    EXPECT_EQ(resting.transform().rotation(), rotation);

    // Woken outright it settles again where it lay.
    BodyOf(resting).WakeUp();
    Frame();
    EXPECT_FALSE(BodyOf(resting).IsSleeping());
    EXPECT_TRUE(Simulated(resting));
    ASSERT_TRUE(RunUntilResting(resting));
    EXPECT_NEAR(engine::Distance(resting.transform().position(), position), 0.0f, 1e-3f);
}

// The minecart takes a piece: it turns kinematic without gravity and is flown away; the piece resting on it
// must not hang in the air.
TEST_F(PhysicsTest, APieceOnTopOfOneTheCartTakesFallsOntoTheCell) {
    MakeCell(scene(), {});
    GameObject& taken = MakePiece(scene(), {0.0f, kTop + 0.15f, 0.0f});
    Run(60);
    GameObject& onTop = MakePiece(scene(), {0.02f, kTop + 0.35f, 0.0f});
    ASSERT_TRUE(RunUntilResting(onTop));
    Run(40);
    ASSERT_NEAR(onTop.transform().position().y, kTop + 0.3f, 0.01f);

    Rigidbody& body = BodyOf(taken);
    body.SetUseGravity(false);
    body.SetKinematic(true);
    const Vector3 from = taken.transform().position();
    taken.AddComponent<Script>([from](Script& s, int frame) {
        s.transform().SetPosition(from + Vector3{0.02f, 0.02f, 0} * static_cast<float>(std::min(frame, 60)));
    });
    Run(240);
    EXPECT_NEAR(taken.transform().position().y, from.y + 1.2f, 1e-5f);
    EXPECT_TRUE(BodyOf(onTop).IsSleeping());
    EXPECT_NEAR(onTop.transform().position().y, kTop + 0.1f, 0.01f);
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

TEST_F(PhysicsTest, ARestingPieceTheGameMovesFallsFromThere) {
    MakeCell(scene(), {});
    MakeCell(scene(), {3, -kLayerHeight, 0});
    GameObject& piece = MakePiece(scene(), {0, kTop + 0.2f, 0});
    ASSERT_TRUE(RunUntilResting(piece));
    Run(40);
    ASSERT_FALSE(Simulated(piece));
    piece.transform().SetPosition({3, 1.0f, 0});
    Frame();
    EXPECT_TRUE(Simulated(piece));
    ASSERT_TRUE(RunUntilResting(piece));
    EXPECT_NEAR(piece.transform().position().y, 0.1f, 0.005f);
    EXPECT_NEAR(piece.transform().position().x, 3.0f, 0.01f);
}

TEST_F(PhysicsTest, ACellMovedUnderARestingPieceLiftsIt) {
    GameObject& cell = MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {0, kTop + 0.2f, 0});
    ASSERT_TRUE(RunUntilResting(piece));
    Run(40);
    // A static box the game moves up into the piece wakes it: it ends on the new top.
    cell.transform().SetPosition({0, 0.05f, 0});
    ASSERT_TRUE(RunUntilResting(piece));
    EXPECT_NEAR(piece.transform().position().y, kTop + 0.15f, 0.01f);
}

TEST_F(PhysicsTest, CollisionFollowsTheLayers) {
    MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {0, kTop + 0.5f, 0});
    physics().IgnoreLayerCollision(kPieceLayer, kCellLayer);
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(kCellLayer, kPieceLayer));
    EXPECT_FALSE(physics().GetIgnoreLayerCollision(kPieceLayer, kPieceLayer));
    Run(60);
    EXPECT_LT(piece.transform().position().y, 0.0f);  // fell through

    physics().IgnoreLayerCollision(kPieceLayer, kCellLayer, false);
    piece.transform().SetPosition({0, kTop + 0.5f, 0});
    BodyOf(piece).SetVelocity(Vector3::zero());
    ASSERT_TRUE(RunUntilResting(piece));
    EXPECT_NEAR(piece.transform().position().y, kTop + 0.1f, 0.005f);

    // A piece moved to a layer that ignores cells falls through from where it lies.
    physics().IgnoreLayerCollision(3, kCellLayer);
    piece.SetLayer(3);
    BodyOf(piece).WakeUp();
    Run(60);
    EXPECT_LT(piece.transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, AnInactivePieceLeavesTheWorldAndComesBackWhereItWasPut) {
    MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {0, kTop + 1.0f, 0});
    Run(10);
    piece.SetActive(false);
    const float heldAt = piece.transform().position().y;
    Run(60);
    EXPECT_EQ(piece.transform().position().y, heldAt);  // no longer moved by physics
    EXPECT_EQ(physics().counts().colliders, 1);
    RaycastHit hit;
    EXPECT_FALSE(
        Physics::Raycast(scene(), {0, 5, 0}, Vector3::down(), 10, LayerMask::FromLayers({kPieceLayer}), hit));

    // Back from a pool, placed by the game, it falls from there.
    piece.SetActive(true);
    piece.transform().SetPosition({0.2f, kTop + 0.4f, 0});
    ASSERT_TRUE(RunUntilResting(piece));
    EXPECT_NEAR(piece.transform().position().y, kTop + 0.1f, 0.005f);
    EXPECT_NEAR(piece.transform().position().x, 0.2f, 0.01f);
}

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

// A restored piece is put to rest where it was saved: it stays there, costing nothing, only if something
// holds it up; otherwise it falls as any piece would.
TEST_F(PhysicsTest, ABodyPutToSleepRestsOnlyWhereSomethingHoldsItUp) {
    struct Case {
        std::string name;
        std::vector<float> heights;  // of the pieces' centres above the cell's top, all put to sleep
        bool ignoreCells;            // pieces pass through cells
        std::vector<float> endHeights;
    };
    const float half = kPieceSize / 2;
    const Case cases[] = {
        {"on the cell", {half}, false, {half}},
        {"a hair above it", {half + 0.01f}, false, {half + 0.01f}},
        {"in the air", {1.0f}, false, {half}},
        {"on a piece lying on the cell", {half, 3 * half}, false, {half, 3 * half}},
        {"on a piece in the air", {1.0f, 1.0f + kPieceSize}, false, {half, 3 * half}},
        {"on a cell it passes through", {half}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene(3);
        if (c.ignoreCells) scene.physics().IgnoreLayerCollision(kPieceLayer, kCellLayer);
        MakeCell(scene, {});
        std::vector<GameObject*> pieces;
        for (float h : c.heights) {
            pieces.push_back(&MakePiece(scene, {0.1f, kTop + h, 0}));
            BodyOf(*pieces.back()).Sleep();
        }
        scene.Step(1.0f / 60);
        const bool rests = c.heights == c.endHeights;
        for (GameObject* piece : pieces) EXPECT_EQ(BodyOf(*piece).IsSleeping(), rests);
        if (rests) {
            EXPECT_EQ(scene.physics().counts().simulated, 0) << "nothing to do";
        }
        for (int i = 0; i < 300; ++i) scene.Step(1.0f / 60);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const float y = pieces[i]->transform().position().y;
            if (c.endHeights.empty()) {
                EXPECT_LT(y, 0.0f) << "fell through";
            } else {
                EXPECT_TRUE(BodyOf(*pieces[i]).IsSleeping());
                EXPECT_NEAR(y, kTop + c.endHeights[i], rests ? 0.0f : 0.01f) << "piece " << i;
            }
        }
    }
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

}  // namespace
