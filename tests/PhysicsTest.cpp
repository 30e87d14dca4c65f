#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/MineBoxes.h"
#include "support/PhysicsFixture.h"

// Bodies at rest: where a piece comes to rest, and what ends its rest (the cell under it going or moving,
// the game moving it or the cart taking the one below) or keeps it (a restore putting it to sleep).

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;
using physics_test::kTop;
using physics_test::Script;
using namespace mine_boxes;

}  // namespace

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
