/*
 * Checks a built mine against the numbers that the game's rules and its physics must share: where
 * cells sit, where pieces come to rest, what the pools hand out and what the camera shows. Each
 * test starts with Build() and then reads the live scene objects, so it measures transforms and
 * colliders rather than a copy of the settings. Cells have their origin on the bottom face, which
 * is why heights are taken either from the collider or as cell height plus h(). The camera tests
 * run once per screen aspect and project floor corners by hand through OnScreen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "mine/DestroyedCell.h"
#include "support/MineWorld.h"
#include "support/PrintedName.h"

namespace {

using MineScene = MineWorld;

// The top face of a cell's collider, in world height.
float TopOf(const MineCell& cell) {
    const auto* box = cell.gameObject().GetComponent<engine::BoxCollider>();
    // Half the box's height above its centre is the top face in the cell's own space; with centre
    // 1.21 and height 2.42 that is 2.42 above the origin. TransformPoint then brings in the cell's
    // position, rotation and scale.
    return cell.transform().TransformPoint(box->center() + engine::Vector3{0, box->size().y / 2, 0}).y;
}

TEST_F(MineScene, AFreshMinesTopLayerStandsAtMinusZeroPointEightFiveWithinTheGrid) {
    Build();
    const std::vector<MineCell*>& waiting = cells().cells;
    EXPECT_EQ(waiting.front()->transform().position().y, -0.85f)
        << "exactly: the first floor's rule needs it";
    // The first 25 entries must be the top layer. The limits are 4.4 apart, four steps of the 1.1
    // collider width, so five cells fit along each side.
    for (std::size_t i = 0; i < 25; ++i) {
        const engine::Vector3 p = waiting[i]->transform().position();
        EXPECT_GE(p.x, -1.9f - 1e-5f);
        EXPECT_LE(p.x, 2.5f + 1e-5f);
        EXPECT_GE(p.z, -1.9f - 1e-5f);
        EXPECT_LE(p.z, 2.5f + 1e-5f);
    }
    // Layers stack without gaps: a layer's top is the bottom of the one above.
    EXPECT_NEAR(TopOf(*waiting[25]), waiting[0]->transform().position().y, 1e-5f);
}

TEST_F(MineScene, PiecesLandAndMinersStandOnTheFloorsTopAndTheMergePointIsOnTheFloor) {
    Build();
    ParkMinecart();
    for (int floors = 1; floors <= 4; ++floors) {
        SCOPED_TRACE(floors);
        DigFloors(1);  // nothing of the floor above is left standing where the pieces land
        // Nor the pieces landed on it before, which fell with it: the piece lands on the bare floor.
        while (!pieces().resources.empty()) {
            // The pointer is kept because the piece leaves the list before it goes back to its
            // pool. The loop ends only because the removal shortens the list.
            Resource* landed = pieces().resources.back();
            pieces().RemoveResource(landed);
            landed->ReturnToPool();
        }
        MineCell& cell = *cells().currentFloorCells[8];
        const float top = TopOf(cell);
        // The merge point and every piece's landing height is the depth; a miner stands at cell height + h.
        EXPECT_NEAR(depth().currentY, top, 1e-4f);
        EXPECT_NEAR(cell.transform().position().y + h(), top, 1e-4f);
        cell.SpawnResource(PoolTag::Resource3);
        // The list was emptied above, so its last entry can only come from this spawn.
        Resource& piece = *pieces().resources.back();
        LandPieces();
        const auto* box = piece.gameObject().GetComponent<engine::BoxCollider>();
        const float bottom =
            piece.transform().TransformPoint(box->center() - engine::Vector3{0, box->size().y / 2, 0}).y;
        // Bullet lets a resting body settle into its contact by a fraction of a millimetre.
        EXPECT_NEAR(bottom, top, 1e-3f) << "the piece rests on the floor, not inside it";
    }
}

TEST_F(MineScene, EveryMineKindHasAPoolWhoseObjectsCarryItsTag) {
    Build();
    for (PoolTag tag : {PoolTag::Dirt, PoolTag::RoundedCell, PoolTag::Resource, PoolTag::Resource2,
                        PoolTag::Resource3, PoolTag::DestroyedCell, PoolTag::Foreground1,
                        PoolTag::Foreground2, PoolTag::Background1, PoolTag::Background2}) {
        IPoolObj* taken = PoolManager::TakeFromPool(tag);
        // Fatal, because the lines below dereference the object.
        ASSERT_NE(taken, nullptr) << PoolTagName(tag);
        EXPECT_EQ(taken->Tag(), tag);
        EXPECT_TRUE(taken->GetSceneObject().activeSelf());
    }
}

TEST_F(MineScene, CellsArePhysicalGroundAndPiecesAreCarriedBodiesOfThreeSizes) {
    Build();
    for (PoolTag tag : {PoolTag::Dirt, PoolTag::RoundedCell}) {
        MineCell& cell = *PoolManager::TakeFromPool(tag)->GetSceneObject().GetComponent<MineCell>();
        const auto* box = cell.gameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size(), (engine::Vector3{1.1f, 2.42f, 1.1f}));
        EXPECT_EQ(box->center(), (engine::Vector3{0, 1.21f, 0})) << "the origin is the bottom face";
        EXPECT_EQ(cell.gameObject().layer(), mine_scene::kCellsLayer);
        // A layer is a bit index and the mask a set of bits: layer 3, for example, would be tested
        // as 1 << 3, which is 8.
        EXPECT_NE(mine_scene::kGroundMask.value & (1u << cell.gameObject().layer()), 0u);
        EXPECT_EQ(cell.cracks.size(), 3u);
        EXPECT_NE(cell.damageFeedback, nullptr);
        ASSERT_NE(cell.Mesh(), nullptr);
        EXPECT_EQ(cell.Mesh()->material(), Utilities::BaseCellMaterial());
    }
    int lastSize = 0;
    for (PoolTag tag : {PoolTag::Resource, PoolTag::Resource2, PoolTag::Resource3}) {
        Resource& piece = *PoolManager::TakeFromPool(tag)->GetSceneObject().GetComponent<Resource>();
        // Starting from 0, the strict comparison proves that the sizes are positive, all different
        // and rising in tag order.
        EXPECT_GT(piece.size, lastSize);
        lastSize = piece.size;
        ASSERT_NE(piece.rb, nullptr);
        // A kinematic body is moved by code instead of by forces, so a freshly taken piece does
        // not fall by itself.
        EXPECT_TRUE(piece.rb->isKinematic());
        EXPECT_FALSE(piece.rb->useGravity());
        EXPECT_EQ(piece.parabolaMovement->rb, piece.rb);
        EXPECT_EQ(piece.parabolaMovement->resource, &piece);
        ASSERT_NE(piece.gameObject().GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_EQ(piece.gameObject().layer(), mine_scene::kResourcesLayer);
        EXPECT_EQ(mine_scene::kGroundMask.value & (1u << piece.gameObject().layer()), 0u) << "not ground";
    }
    auto& effect =
        *PoolManager::TakeFromPool(PoolTag::DestroyedCell)->GetSceneObject().GetComponent<DestroyedCell>();
    EXPECT_EQ(effect.cellParts.size(), 8u);
    EXPECT_EQ(effect.cellVanishTime, mine_scene::kCellVanishTime);
}

// Where a world point appears on a portrait screen, as (-1..1, -1..1) when it is in view.
engine::Vector2 OnScreen(const engine::Camera& camera, engine::Vector3 world) {
    // In camera space z is the distance ahead. Half the view's height at that distance is z *
    // tanHalf, and half its width is that times the aspect. With a 60 degree field of view, a
    // point 10 ahead and 5.77 up lands at y = 1, the top edge.
    const engine::Vector3 p = camera.transform().InverseTransformPoint(world);
    EXPECT_GT(p.z, camera.nearClipPlane);
    const float tanHalf = std::tan(camera.fieldOfView * engine::kDeg2Rad / 2);
    return {p.x / (p.z * tanHalf * camera.aspect()), p.y / (p.z * tanHalf)};
}

// The parameter is the screen's aspect, width over height.
class CameraView : public MineWorld, public ::testing::WithParamInterface<float> {};

TEST_P(CameraView, TheWholeFloorIsInViewInPortraitAtEveryDepth) {
    Build();
    objects().mine.camera->SetAspect(GetParam());
    for (int floors = 1; floors <= 6; ++floors) {
        TakeFloors(1);
        // Gives the view time to settle on the new floor before anything is measured.
        for (int i = 0; i < 300; ++i) Frame();
        const engine::Camera& camera = *objects().mine.camera;
        SCOPED_TRACE(::testing::Message() << "floor " << floors << ", aspect " << camera.aspect());
        // The top corners of the floor's outer cells, and the floor's middle near the screen's middle.
        float minX = 1, maxX = -1;
        for (const MineCell* cell : cells().currentFloorCells) {
            // 0.55 is half the 1.1 cell width, so the offsets reach the cell's four corners, and
            // h() lifts them from its bottom face to its top.
            for (float dx : {-0.55f, 0.55f}) {
                for (float dz : {-0.55f, 0.55f}) {
                    const engine::Vector3 corner =
                        cell->transform().position() + engine::Vector3{dx, h(), dz};
                    const engine::Vector2 s = OnScreen(camera, corner);
                    EXPECT_LT(std::abs(s.x), 0.95f);
                    EXPECT_LT(std::abs(s.y), 0.95f);
                    minX = std::min(minX, s.x);
                    maxX = std::max(maxX, s.x);
                }
            }
        }
        // The screen is 2 wide in these units, so 1.2 is 60 percent of it. Together with the 0.95
        // limit this bounds the framing from both sides: neither cropped nor too far away.
        EXPECT_GT(maxX - minX, 1.2f) << "the floor fills most of the width";
        // 0.3 is the midpoint of the grid's -1.9 to 2.5 on both axes.
        const engine::Vector2 middle = OnScreen(camera, {0.3f, depth().currentY, 0.3f});
        EXPECT_NEAR(middle.x, 0, 0.1f);
        EXPECT_NEAR(middle.y, 0, 0.1f);
    }
}

// These are 9:16, 9:20 and 3:4. For the same view, the narrowest pushes the corners furthest
// toward the sides, while the widest makes the width check hardest to meet.
INSTANTIATE_TEST_SUITE_P(PortraitScreens, CameraView, ::testing::Values(0.5625f, 0.45f, 0.75f),
                         PrintedName());

}  // namespace
