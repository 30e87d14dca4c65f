/*
 * Checks which boxes a ray reports and which pairs of layers collide, in a world of one cell and a
 * piece dropped onto it. The ray test first lets the piece settle and leave the step, then casts a
 * table of rays and finally switches the cell off and on. The collision test ignores the piece and
 * cell pair, restores it, then moves the piece to another ignored layer. Each part starts from the
 * state the one before it left, so the order matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "support/MineBoxes.h"
#include "support/PhysicsFixture.h"

// What sees what: rays on their layer masks, collisions between layers.

namespace {

using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;
using physics_test::kTop;
using namespace mine_boxes;

}  // namespace

TEST_F(PhysicsTest, RaysHitTheBoxesOnTheirMaskAndReportTheHitObject) {
    GameObject& cell = MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {0.0f, kTop + 0.3f, 0.0f});
    ASSERT_TRUE(RunUntilResting(piece));
    // Falling asleep does not yet take the boxes out of the step; these extra frames do, and the
    // two assertions below depend on it.
    Run(40);
    ASSERT_FALSE(Simulated(cell));  // rays see boxes that are out of the step
    ASSERT_FALSE(Simulated(piece));
    // Measured from where the piece really settled, because the hits are checked to 1e-3, finer
    // than the 0.005 allowed for a resting height.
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
    // Rays at x = z = 0.4 pass clear of the piece at the origin, so only the cell can answer them.
    // The slanted ray drops 2 while moving 2 along x, so it meets the top face at x = 0.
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
        // Stops the test on a mismatch, so the lines below never dereference a null expected
        // object.
        ASSERT_EQ(hitSomething, c.expected != nullptr);
        if (!hitSomething) continue;
        EXPECT_EQ(hit.gameObject(), c.expected);
        EXPECT_EQ(hit.transform(), &c.expected->transform());
        EXPECT_NEAR(hit.point.y, c.hitY, 1e-3f);
        // The slanted direction has length sqrt(2), so this holds only if distance is in world
        // units (about 2.83 there), not in multiples of the direction.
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
    // No frame runs between the switch and the ray, so the change must show without a step.
    EXPECT_FALSE(
        Physics::Raycast(scene(), {0.4f, 5, 0.4f}, Vector3::down(), 10, LayerMask::Everything(), hit));
    cell.SetActive(true);
    EXPECT_TRUE(
        Physics::Raycast(scene(), {0.4f, 5, 0.4f}, Vector3::down(), 10, LayerMask::Everything(), hit));
}

TEST_F(PhysicsTest, CollisionFollowsTheLayers) {
    MakeCell(scene(), {});
    GameObject& piece = MakePiece(scene(), {0, kTop + 0.5f, 0});
    physics().IgnoreLayerCollision(kPieceLayer, kCellLayer);
    // Asked with the layers swapped: the pair has no order.
    EXPECT_TRUE(physics().GetIgnoreLayerCollision(kCellLayer, kPieceLayer));
    EXPECT_FALSE(physics().GetIgnoreLayerCollision(kPieceLayer, kPieceLayer));
    Run(60);
    EXPECT_LT(piece.transform().position().y, 0.0f);  // fell through

    physics().IgnoreLayerCollision(kPieceLayer, kCellLayer, false);
    piece.transform().SetPosition({0, kTop + 0.5f, 0});
    // Clears the speed gained in the fall, so the second drop starts from rest.
    BodyOf(piece).SetVelocity(Vector3::zero());
    ASSERT_TRUE(RunUntilResting(piece));
    EXPECT_NEAR(piece.transform().position().y, kTop + 0.1f, 0.005f);

    // A piece moved to a layer that ignores cells falls through from where it lies.
    physics().IgnoreLayerCollision(3, kCellLayer);
    // Pieces and cells collide again by now, so only the rule for layer 3 can let it through.
    piece.SetLayer(3);
    // The piece is asleep here, and the test wakes it itself rather than count on the layer change
    // to do so.
    BodyOf(piece).WakeUp();
    Run(60);
    EXPECT_LT(piece.transform().position().y, 0.0f);
}
