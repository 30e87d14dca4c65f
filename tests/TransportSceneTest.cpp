#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "support/TransportWorld.h"

namespace {

using engine::Vector3;
using TransportScene = TransportWorld;

// Distance on the ground plane: height is left out, so points on different levels can be compared
// by where they stand.
float Horizontal(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(TransportScene, TheCircuitPassesTheUnloadSpotAndItsGroundRaysHitCellsAllTheWayRound) {
    Build();
    ParkMinecart();
    const Vector3 center = cart().rotationCenter->position();
    const Vector3 spot = Conveyor::CartMovePosition();
    float closest = 1000;
    engine::Transform& t = cart().transform();
    // 72 steps of 5° make one full turn. The closest distance is taken over these samples only, so
    // the spot has to lie near one of them, not just somewhere on the circle.
    for (int i = 0; i < 72; ++i) {
        const float a = engine::kPi * static_cast<float>(i) / 36;
        const Vector3 point{center.x + std::cos(a) * cart().rotationRaduis, t.position().y,
                            center.z + std::sin(a) * cart().rotationRaduis};
        closest = std::min(closest, Horizontal(point, spot));
        // The cart on that point, heading along the circuit either way.
        for (float turn : {1.0f, -1.0f}) {
            // (-sin a, 0, cos a) is the circle's tangent: at a = 0 the cart stands at +x of the
            // centre and faces +z, or -z with turn = -1. The heading matters because ray origins
            // set off from the cart's middle swing round with it.
            t.SetPositionAndRotation(
                point, engine::Quaternion::LookRotation({-std::sin(a) * turn, 0, std::cos(a) * turn}));
            for (engine::Transform* origin : {cart().forwardRayPosition, cart().downRayPosition}) {
                engine::RaycastHit hit;
                // Asserted rather than expected, because the next check reads the hit, which means
                // nothing after a miss.
                ASSERT_TRUE(engine::Physics::Raycast(scene(), origin->position(), Vector3::down(), 10,
                                                     cart().groundRaycastLayers, hit))
                    << "angle " << a;
                // Any other collider under the ray would satisfy the raycast alone, so the object
                // hit has to be a mine cell.
                EXPECT_NE(hit.gameObject()->GetComponent<MineCell>(), nullptr);
            }
        }
    }
    EXPECT_LT(closest, 0.05f) << "the spot lies on the circuit (0.5 would do)";
    // The cart keeps up with the circuit's point.
    EXPECT_GT(cart().moveSpeed, cart().rotationRaduis * cart().angularSpeed);
}

// Where a bucket is along the loop, from the bottom front corner up, round and back.
float AlongLoop(const Conveyor& c, Vector3 p) {
    const Vector3 up = c.coneyorUpPosition->position();
    const Vector3 down = c.coneyorDownPosition->position();
    const Vector3 back = c.coneyorUpBackPosition->position();
    const float height = up.y - down.y, depth = up.z - back.z;
    // The edges are tested in travel order, and each corner is taken by one of them: the top front
    // corner fails p.y < up.y and falls to the next test, giving exactly height. With height 3 and
    // depth 1, a bucket halfway down the back is at 3 + 1 + 1.5 = 5.5.
    if (std::abs(p.z - down.z) < 1e-3f && p.y < up.y) return p.y - down.y;
    if (std::abs(p.y - up.y) < 1e-3f) return height + (up.z - p.z);
    if (std::abs(p.z - back.z) < 1e-3f) return height + depth + (up.y - p.y);
    return 2 * height + depth + (p.z - back.z);
}

TEST_F(TransportScene, EveryBucketPassesTheLoadingHeightAndTheBucketsStayEvenlySpaced) {
    Build();
    Conveyor& c = conveyor();
    const float period = 2 * (c.coneyorUpPosition->position().y - c.coneyorDownPosition->position().y) +
                         2 * (c.coneyorUpPosition->position().z - c.coneyorUpBackPosition->position().z);
    const float lap = period / c.bucketsMoveSpeed;
    EXPECT_GT(lap, 3.0f);
    EXPECT_LT(lap, 8.0f) << "a full loop takes a few seconds";

    const float loading = Conveyor::UnloadPosition().y;
    EXPECT_GT(loading, c.coneyorDownPosition->position().y);
    EXPECT_LT(loading, c.coneyorUpPosition->position().y);
    std::vector<bool> passed(c.buckets.size(), false);
    // Two laps give every bucket time to come past wherever it started.
    for (float t = 0; t < 2 * lap; t += 1.0f / 60) {
        Frame();
        for (std::size_t i = 0; i < c.buckets.size(); ++i) {
            const ConveyorBucket& b = *c.buckets[i];
            // The direction test leaves out buckets passing the same height on their way down the
            // back. The window is 0.2 high, so a bucket cannot skip it while it moves less than
            // that in a frame.
            if (b.bucketDirection == Vector3::up() && std::abs(b.transform().position().y - loading) < 0.1f)
                passed[i] = true;
        }
    }
    EXPECT_EQ(std::count(passed.begin(), passed.end(), true), static_cast<long>(c.buckets.size()));

    std::vector<float> along;
    for (const ConveyorBucket* b : c.buckets) along.push_back(AlongLoop(c, b->transform().position()));
    std::sort(along.begin(), along.end());
    // One spacing apart, less the half step a corner took from the one that turned it last.
    const float step = c.bucketsMoveSpeed / 60;
    // The bounds allow gaps from 1 - step / 2 to 1, plus 0.001 either way. At a speed of 2, step
    // is 0.033 and a gap may shrink to about 0.983.
    for (std::size_t i = 1; i < along.size(); ++i) {
        EXPECT_NEAR(along[i] - along[i - 1], 1.0f - step / 4, step / 4 + 1e-3f) << i;
    }
    // The loop is closed, so the gap from the last bucket to the first runs over the starting
    // corner: with a period of 8, buckets at 7.2 and 0.2 are 0.2 + 8 - 7.2 = 1 apart.
    EXPECT_NEAR(along.front() + period - along.back(), 1.0f - step / 4, step / 4 + 1e-3f);
}

// A drawn part's box in the world: its centre and its half size along the world's axes.
struct WorldBox {
    Vector3 centre, half;
    bool wheel = false;
};
WorldBox BoxOf(const engine::MeshRenderer& r) {
    const engine::Matrix4x4 m = r.MeshToWorldMatrix();
    WorldBox box{{m.m[12], m.m[13], m.m[14]}, {}, r.mesh() == engine::MeshKind::Wheel};
    float* half[] = {&box.half.x, &box.half.y, &box.half.z};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) *half[row] += 0.5f * std::abs(m.m[c * 4 + row]);
    return box;
}

// The loop's top does not hang in the air over the storage house: a frame between its columns rises from
// below the house to the top, where wheels turn it; the house rests on that frame, not on the rails' head
// below it; and the frame is drawn only, so that no piece or ray ever meets it.
TEST_F(TransportScene, AHeadframeCarriesTheLoopsTopAndTheHouseStandsOnIt) {
    Build();
    const Vector3 top = conveyor().coneyorUpPosition->position();
    const Vector3 back = conveyor().coneyorUpBackPosition->position();
    const float middleZ = (top.z + back.z) / 2, columns = top.z - back.z;
    engine::Transform& house = objects().transport.storage->transform();
    bool post = false, headWheel = false;
    float houseFoot = 1000;
    for (engine::MeshRenderer* r : scene().ActiveComponents<engine::MeshRenderer>()) {
        const WorldBox b = BoxOf(*r);
        if (r->transform().IsChildOf(house)) houseFoot = std::min(houseFoot, b.centre.y - b.half.y);
        if (r->gameObject().GetComponentInParent<ConveyorBucket>() != nullptr) continue;
        const bool betweenColumns = std::abs(b.centre.z - middleZ) + b.half.z < columns / 2;
        const bool besideLoop = std::abs(b.centre.x - top.x) < 0.7f;
        if (betweenColumns && besideLoop && b.centre.y - b.half.y <= house.position().y &&
            b.centre.y + b.half.y >= top.y - 0.2f)
            post = true;
        if (b.wheel && besideLoop && std::abs(b.centre.y - top.y) < 0.3f &&
            std::abs(b.centre.z - middleZ) < 0.05f && b.half.z >= columns / 2 - 0.05f)
            headWheel = true;
    }
    EXPECT_TRUE(post) << "something between the columns reaches from the house to the loop's top";
    EXPECT_TRUE(headWheel) << "a wheel as wide as the loop at its top";
    EXPECT_GT(houseFoot, transport_scene::kStartRailY + 0.5f) << "the house reaches down to the rails' head";
    engine::GameObject* frame = scene().Find("LoopFrame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetComponentInChildren<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(house.gameObject().GetComponentInChildren<engine::BoxCollider>(), nullptr);
}

TEST_F(TransportScene, TheStackStaysBesideTheFloorAndBothHopsAreShortAtEveryDepth) {
    Build();
    for (int floors = 1; floors <= 4; ++floors) {
        TakeFloors(1);
        for (int i = 0; i < 120; ++i) Frame();  // the camera glides down
        SCOPED_TRACE(floors);
        // The stack position is local to the resources parent and has to be converted before it
        // can be compared with world heights.
        const Vector3 slot0 = Conveyor::ResourcesParent()->TransformPoint(conveyor().GetStackPosition());
        EXPECT_NEAR(slot0.y, depth().currentY, 1e-4f) << "pieces rest level with the floor's top";
        EXPECT_LT(slot0.z, -2.45f) << "beside the column, outside its cells";
        EXPECT_LT(Horizontal(slot0, Conveyor::CartMovePosition()), 2.0f);
        const Vector3 loading = Conveyor::UnloadPosition();
        const Vector3 bucketSlot{loading.x - 0.3f, loading.y, loading.z};  // a bucket's first slot there
        // A full 3D distance, unlike the cart's hop above, so the height of the loading point
        // counts towards the limit.
        EXPECT_LT(engine::Distance(slot0, bucketSlot), 1.5f);
        EXPECT_GT(loading.y, slot0.y);
    }
}

}  // namespace

namespace {

// A game saved deep in the mine comes back with its transport down there: the minecart on the floor,
// collecting, and the bucket loop beside the stack, as they had come down while digging.
class DeepRestore : public TransportWorld {};

TEST_F(DeepRestore, TheCartAndTheLoopComeBackAtTheDepthAndTheCartCollects) {
    Build();
    // Eight floors, deeper than the cart's ground rays reach from the top, one at a time as miners go.
    for (int floor = 0; floor < 8; ++floor) {
        DigFloors(1);
        for (int i = 0; i < 60; ++i) Frame();
    }
    // Heights are copied as plain numbers, and the objects are fetched again through cart() and
    // conveyor() after the restart.
    const float cartY = cart().transform().position().y;
    const float loopY = conveyor().positionsParent->position().y;
    const float stackY = conveyor().droppedResourceParent->position().y;
    ASSERT_NEAR(cartY, depth().currentY, 0.05f) << "the cart followed the floor down while digging";

    Restart();
    EXPECT_NEAR(cart().transform().position().y, cartY, 0.05f);
    // The loop and the stack must return to exactly the same height, while the cart is given 0.05
    // of play.
    EXPECT_EQ(conveyor().positionsParent->position().y, loopY);
    EXPECT_EQ(conveyor().droppedResourceParent->position().y, stackY);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(cart().transform().position().y, cartY, 0.05f) << "and stays on the floor";
    // The count is taken after the restart, so only a piece collected by the restored cart can
    // raise it. The wait below ends early on success and gives up after 60 frames.
    const long long collected = cart().collectedCount;
    PieceByCart();
    for (int i = 0; i < 60 && cart().collectedCount == collected; ++i) Frame();
    EXPECT_GT(cart().collectedCount, collected) << "the restored cart collects";
}

}  // namespace
