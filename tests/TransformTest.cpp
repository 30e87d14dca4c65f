/*
 * Checks how transforms combine through parents, in both directions, and how reparenting and
 * cached world poses behave. Several fixture tests share one turned, unevenly scaled parent, so
 * applying scale, rotation and translation in the wrong order changes the expected numbers. The
 * parameterized suite then builds a small tree, applies one change per case and compares the world
 * change counts from before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/WorldTest.h"

namespace {
using engine::Quaternion;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformFixture : public WorldTest {
  protected:
    // A parent at (10, 0, 0), turned 90° about y, scaled (2, 3, 4).
    engine::Transform& MakeParent() {
        // A local point is scaled first, then turned, then moved. The quarter turn takes local z
        // to world +x and local x to world -z.
        auto& t = scene().CreateGameObject("parent").transform();
        t.SetLocalPosition({10, 0, 0});
        t.SetLocalRotation(Quaternion::Euler(0, 90, 0));
        t.SetLocalScale({2, 3, 4});
        return t;
    }
};

TEST_F(TransformFixture, WorldAndLocalThroughARotatedScaledParent) {
    auto& parent = MakeParent();
    auto& child = scene().CreateGameObject("child", &parent).transform();
    child.SetLocalPosition({0, 1, 1});
    // Local z is scaled by 4, then turned to world +x; local y is scaled by 3.
    ExpectNear(child.position(), {14, 3, 0});
    // The inverse undoes the steps backwards: (14, 3, 0) less the parent's position is (4, 3, 0),
    // turned back (0, 3, 4), and divided by the scale (0, 1, 1).
    ExpectNear(parent.InverseTransformPoint(child.position()), {0, 1, 1});

    // A world position is stored as a local one: the offset (0, 6, -2) turns back to (2, 6, 0),
    // and dividing by (2, 3, 4) gives (1, 2, 0).
    child.SetPosition({10, 6, -2});
    ExpectNear(child.localPosition(), {1, 2, 0});
    ExpectNear(child.position(), {10, 6, -2});
}

TEST_F(TransformFixture, OwnAxesFollowTheWorldRotation) {
    auto& parent = MakeParent();
    auto& child = scene().CreateGameObject("child", &parent).transform();
    child.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    ExpectNear(child.forward(), {0, 0, -1});  // two quarter turns about y
    ExpectNear(child.right(), {-1, 0, 0});
    ExpectNear(child.up(), {0, 1, 0});
    // This sets the world rotation, so the local one has to cancel the parent's quarter turn for
    // forward to read +z again.
    child.SetRotation(Quaternion::identity());
    ExpectNear(child.forward(), {0, 0, 1});
}

TEST_F(TransformFixture, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    auto& parent = MakeParent();
    auto& object = scene().CreateGameObject("object").transform();
    object.SetLocalPosition({1, 2, 3});
    object.SetLocalRotation(Quaternion::Euler(0, 30, 0));

    // By default the world pose is kept, so the local values are recomputed; the local scale must
    // cancel the parent's (2, 3, 4) for the world scale to stay 1.
    object.SetParent(&parent);
    ExpectNear(object.position(), {1, 2, 3});
    EXPECT_TRUE(engine::ApproxEqual(object.rotation(), Quaternion::Euler(0, 30, 0), 1e-2f));
    ExpectNear(object.lossyScale(), {1, 1, 1});

    object.SetParent(nullptr);
    ExpectNear(object.localPosition(), {1, 2, 3});
    EXPECT_EQ(parent.childCount(), 0);

    // With false the local values stay and the world pose moves: (1, 2, 3) scales to (2, 6, 12),
    // turns to (12, 6, -2) and lands at (22, 6, -2).
    object.SetParent(&parent, false);
    ExpectNear(object.localPosition(), {1, 2, 3});
    ExpectNear(object.position(), parent.TransformPoint({1, 2, 3}));
}

TEST_F(TransformFixture, ParentingIntoOwnSubtreeIsRefused) {
    auto& a = scene().CreateGameObject("a").transform();
    auto& b = scene().CreateGameObject("b", &a).transform();
    // Accepting this would make each the other's ancestor, and a walk up the parents would never
    // end. The refusal has to leave both links as they were.
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
}

TEST_F(TransformFixture, IdentityParentKeepsHeightsExact) {
    // Cell heights are compared exactly: an unrotated, unscaled parent must not disturb them.
    auto& parent = scene().CreateGameObject("cells").transform();
    parent.SetPosition({-1.9f, -0.85f, 2.5f});
    auto& cell = scene().CreateGameObject("cell", &parent).transform();
    cell.SetLocalPosition({0, 0, 0});
    // Compared without a tolerance, so even a last-bit rounding error from passing through the
    // parent fails.
    EXPECT_EQ(cell.position().y, -0.85f);
}

TEST_F(TransformFixture, CachedWorldPoseFollowsEveryParentChange) {
    auto& parent = MakeParent();
    auto& child = scene().CreateGameObject("child", &parent).transform();
    auto& grandchild = scene().CreateGameObject("grandchild", &child).transform();
    grandchild.SetLocalPosition({0, 0, 1});
    ExpectNear(grandchild.position(), {14, 0, 0});  // cached now

    // The change is two levels above the object read, so it has to reach the grandchild's cached
    // pose through a child that was not touched itself. Unturned, the offset 1 * 4 now lies along
    // z.
    parent.SetLocalRotation(Quaternion::identity());
    ExpectNear(grandchild.position(), {10, 0, 4});
    // The child's own scale doubles the offset: 1 * 2 * 4 = 8.
    child.SetLocalScale({1, 1, 2});
    ExpectNear(grandchild.position(), {10, 0, 8});
    // Detached with its local values kept, the child sits at the origin and loses the parent's
    // scale of 4, leaving 1 * 2 = 2.
    child.SetParent(nullptr, false);
    ExpectNear(grandchild.position(), {0, 0, 2});
    // The world-to-local direction has to be refreshed as well, not only the position.
    ExpectNear(grandchild.InverseTransformPoint({0, 0, 2}), {0, 0, 0});
    EXPECT_TRUE(engine::ApproxEqual(grandchild.rotation(), Quaternion::identity()));
}

TEST_F(TransformFixture, WorldToLocalUndoesLocalToWorldThroughAChain) {
    auto& parent = MakeParent();
    auto& child = scene().CreateGameObject("child", &parent).transform();
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalRotation(Quaternion::Euler(10, 20, 30));
    child.SetLocalScale({0.5f, 2, 1});
    // The parent's uneven scale over a tilted child gives a skewed matrix, which no single
    // position, rotation and scale can express. The inverse therefore has to hold for the whole
    // chain, not for a pose rebuilt from world values.
    const engine::Matrix4x4 product = child.localToWorldMatrix() * child.worldToLocalMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], engine::Matrix4x4::identity().m[i], 1e-5f) << i;
}

// A chain root -> parent -> child, and a sibling of the parent. Each case changes something and says whose
// world change count moves.
struct ChangeCase {
    const char* name;
    std::function<void(engine::Scene&, engine::Transform& root, engine::Transform& parent,
                       engine::Transform& child)>
        change;
    // Both flags are checked in both directions: false demands that the count stays exactly as it
    // was.
    bool childChanges;
    bool siblingChanges;
};

// How the test log names the case.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldChangeCount : public WorldTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(WorldChangeCount, MovesExactlyWhenTheWorldPoseMayHaveChanged) {
    auto& root = scene().CreateGameObject("root").transform();
    auto& parent = scene().CreateGameObject("parent", &root).transform();
    auto& child = scene().CreateGameObject("child", &parent).transform();
    auto& sibling = scene().CreateGameObject("sibling", &root).transform();
    // With no turns or scales the positions simply add up, which puts the child at (1, 3, 4).
    root.SetPosition({1, 2, 3});
    parent.SetLocalPosition({0, 1, 0});
    child.SetLocalPosition({0, 0, 1});
    (void)child.position();
    // Taken after the setup and the read of the pose, so only the case's change can move the
    // counts. They are compared for difference alone; how far a count moves is left open.
    const auto childBefore = child.worldChangeCount();
    const auto siblingBefore = sibling.worldChangeCount();
    GetParam().change(scene(), root, parent, child);
    EXPECT_EQ(child.worldChangeCount() != childBefore, GetParam().childChanges);
    EXPECT_EQ(sibling.worldChangeCount() != siblingBefore, GetParam().siblingChanges);
}

// The sibling shares only the root with the child, so a change at the parent or below must leave
// its count alone. Case names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, WorldChangeCount,
    ::testing::Values(
        ChangeCase{"OwnPosition",
                   [](auto&, auto&, auto&, auto& c) {
                       c.SetPosition({5, 5, 5});
                   },
                   true, false},
        ChangeCase{"OwnLocalRotation",
                   [](auto&, auto&, auto&, auto& c) { c.SetLocalRotation(Quaternion::Euler(0, 10, 0)); },
                   true, false},
        ChangeCase{"ParentScale",
                   [](auto&, auto&, auto& p, auto&) {
                       p.SetLocalScale({2, 2, 2});
                   },
                   true, false},
        ChangeCase{"RootRotation",
                   [](auto&, auto& r, auto&, auto&) { r.SetRotation(Quaternion::Euler(0, 90, 0)); }, true,
                   true},
        ChangeCase{"NewParent",
                   [](auto& scene, auto&, auto&, auto& c) {
                       // The child keeps its world pose here, yet the count must still move: it
                       // tells that the pose may have changed, not that it did.
                       c.SetParent(&scene.CreateGameObject("other").transform());
                   },
                   true, false},
        ChangeCase{"ParentMovedToAnotherRoot",
                   [](auto& scene, auto&, auto& p, auto&) {
                       // The child is not touched itself; its count must move because its parent
                       // now hangs from another root.
                       p.SetParent(&scene.CreateGameObject("other").transform(), false);
                   },
                   true, false},
        ChangeCase{"SameValueWritten",
                   [](auto&, auto&, auto&, auto& c) {
                       // This is the local position the setup gave the child, so writing it again
                       // must not count as a change.
                       c.SetLocalPosition({0, 0, 1});
                   },
                   false, false},
        ChangeCase{"OnlyReads",
                   [](auto&, auto& r, auto&, auto& c) {
                       (void)c.position();
                       (void)r.localToWorldMatrix();
                       (void)c.InverseTransformPoint({1, 1, 1});
                   },
                   false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
