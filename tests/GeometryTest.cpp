/*
 * Checks the small helpers that place and dress objects: level tiers, pile slots, hop curves,
 * linear remapping and material lookup. The arithmetic tests pass plain values to static functions
 * and need no scene. The material test runs in the WorldTest fixture, because the component it
 * asks must first be created on a scene object.
 */
#include <gtest/gtest.h>

#include "core/FloatExtension.h"
#include "core/IntExtension.h"
#include "core/MathParabola.h"
#include "core/Utilities.h"
#include "core/VectorExtension.h"
#include "support/PrintedName.h"
#include "support/WorldTest.h"

namespace {
using engine::Vector2;
using engine::Vector3;

// Each boundary is pinned from both sides, 3/4, 7/8, 12/13 and 18/19, so a threshold moved by one
// level fails. Negative levels stay in tier 0 and the last tier has no upper end.
TEST(ModelTier, BoundariesOfTheFiveTiers) {
    struct Case {
        int level, tier;
    };
    for (Case c : {Case{-7, 0}, Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{7, 1}, Case{8, 2}, Case{12, 2},
                   Case{13, 3}, Case{18, 3}, Case{19, 4}, Case{1000, 4}}) {
        EXPECT_EQ(IntExtension::AdditiveValue(c.level), c.tier) << "level " << c.level;
    }
}

// Slot n counts from zero, x is the slots in a row and z the rows in a layer. The expected vector
// is an offset from the base, not a final position.
struct StackCase {
    int n, x, z;
    float mx, my, mz;
    Vector3 expected;
};

// How the test log names the case.
void PrintTo(const StackCase& c, std::ostream* os) {
    *os << "slot " << c.n << " of " << c.x << " by " << c.z << ", steps " << c.mx << " " << c.my << " "
        << c.mz;
}

class StackSlots : public ::testing::TestWithParam<StackCase> {};

// The base differs on every axis, so dropping it or mixing up axes shows. Slot 14 of 3 by 5 is
// column 14 % 3 = 2 and row 14 / 3 = 4, giving offsets 0.4 and -0.8 with no height.
TEST_P(StackSlots, RowsThenColumnsThenLayers) {
    const StackCase& c = GetParam();
    const Vector3 base{1, 2, 3};
    Vector3 p = VectorExtension::GetStackPosition(base, c.n, c.x, c.z, c.mx, c.my, c.mz);
    EXPECT_FLOAT_EQ(p.x, base.x + c.expected.x);
    EXPECT_FLOAT_EQ(p.y, base.y + c.expected.y);
    EXPECT_FLOAT_EQ(p.z, base.z + c.expected.z);
}

INSTANTIATE_TEST_SUITE_P(
    Piles, StackSlots,
    ::testing::Values(StackCase{0, 3, 5, 0.2f, 0.2f, -0.2f, {0, 0, 0}},         // the first slot is the base
                      StackCase{17, 3, 5, 0.2f, 0.2f, -0.2f, {0.4f, 0.2f, 0}},  // conveyor foot, second layer
                      StackCase{14, 3, 5, 0.2f, 0.2f, -0.2f, {0.4f, 0, -0.8f}},
                      StackCase{15, 3, 5, 0.2f, 0.2f, -0.2f, {0, 0.2f, 0}},   // n = x * z starts a layer
                      StackCase{7, 4, 2, 0.2f, 0.2f, 0.2f, {0.6f, 0, 0.2f}},  // bucket
                      // A negative x step always moves on to the next row.
                      StackCase{1, 3, 5, -0.2f, 0.2f, 0.2f, {0, 0, 0.2f}},
                      StackCase{5, 0, 5, 0.2f, 0.2f, 0.2f, {0, 0, 0}}),
    PrintedName());  // no pile shape: the base

TEST(Parabola, HopsAboveTheLineAndSinksPastTheEnd) {
    const Vector3 start{0, 1, 0}, end{4, 3, -2};
    EXPECT_EQ(MathParabola::Parabola(start, end, 1.5f, 0), start);
    EXPECT_EQ(MathParabola::Parabola(start, end, 1.5f, 1), end);
    Vector3 mid = MathParabola::Parabola(start, end, 1.5f, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 2);
    EXPECT_FLOAT_EQ(mid.y, 2 + 1.5f);
    EXPECT_FLOAT_EQ(mid.z, -1);
    // Outside 0 to 1 the straight part stays at the nearer end while the hop term 4t(1 - t) runs
    // on: at t = -0.5 it is -3, so y is 1 - 3 * 1.5.
    Vector3 before = MathParabola::Parabola(start, end, 1.5f, -0.5f);
    EXPECT_FLOAT_EQ(before.x, 0);
    EXPECT_FLOAT_EQ(before.y, 1 - 3 * 1.5f);
    Vector3 after = MathParabola::Parabola(start, end, 1.0f, 1.25f);
    EXPECT_FLOAT_EQ(after.x, 4);
    EXPECT_LT(after.y, end.y);

    Vector2 flat = MathParabola::Parabola(Vector2{0, 0}, Vector2{2, 0}, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(flat.x, 1);
    EXPECT_FLOAT_EQ(flat.y, 0.5f);
}

// Inputs outside the source range extrapolate, and a reversed target range works: -5 lies half a
// range before 0, so 200 moves 50 further away from 100.
TEST(Remap, LinearAndUnclamped) {
    EXPECT_FLOAT_EQ(FloatExtension::Remap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(FloatExtension::Remap(20, 0, 10, 100, 200), 300);
    EXPECT_FLOAT_EQ(FloatExtension::Remap(-5, 0, 10, 200, 100), 250);
}

using SharedMaterials = WorldTest;

TEST_F(SharedMaterials, ResourceMaterialByCellKindWithDirtForEverythingElse) {
    auto& u = scene().CreateGameObject("u").AddComponent<Utilities>();
    u.resourceGrass = std::make_shared<engine::Material>(engine::Material{"grass", {}});
    u.resourceStone = std::make_shared<engine::Material>(engine::Material{"stone", {}});
    u.resourceCoal = std::make_shared<engine::Material>(engine::Material{"coal", {}});
    u.resourceDirt = std::make_shared<engine::Material>(engine::Material{"dirt", {}});
    u.yHexOffset = 2.42f;
    // The static call takes no object, yet must see the value just set on this component.
    EXPECT_EQ(Utilities::HexOffsetY(), 2.42f);
    EXPECT_EQ(u.GetResourceMaterial(PoolTag::Grass)->name, "grass");
    EXPECT_EQ(u.GetResourceMaterial(PoolTag::Stone)->name, "stone");
    EXPECT_EQ(u.GetResourceMaterial(PoolTag::Coal)->name, "coal");
    // A tag without its own material, even a raw 99, must yield dirt and not null, as the result
    // is dereferenced.
    for (PoolTag other : {PoolTag::Dirt, PoolTag::Resource, PoolTag::Rail, static_cast<PoolTag>(99)}) {
        EXPECT_EQ(u.GetResourceMaterial(other)->name, "dirt");
    }
    EXPECT_EQ(u.GetMinerMaterial(1), nullptr) << "no miner materials configured";
}

}  // namespace
