/*
 * Pins down the conventions of the math library: a left-handed frame with forward along +z, angles
 * in degrees, products that apply the right operand first, and column-major matrices. Static
 * assertions cover the constexpr vector operators at compile time, and the tests then go from
 * scalars through vectors and quaternions to matrices. Rotations are mostly judged by where they
 * send the axes, through the helpers at the top, so that a mistake in the library's own comparison
 * functions cannot hide one elsewhere. The damping tests run a simulated frame loop, in which
 * position and velocity carry over from call to call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
// GoogleTest finds these printers by argument-dependent lookup, so they must be in the namespace
// of the types they print. Without them a failed comparison would show raw bytes.
static void PrintTo(Vector2 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
static void PrintTo(Vector3 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
static void PrintTo(Quaternion q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace engine

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Passed to SmoothDamp as the maximum speed, this means no cap.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kFrame = 1.0f / 60.0f;

testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    // The tolerance holds for each axis separately, not for the distance. A NaN component fails,
    // since comparing with NaN is false.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within " << tolerance
                                       << " of " << testing::PrintToString(expected);
}

// Same rotation judged by where the axes go, so it does not lean on Angle or ApproxEqual.
testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float tolerance = 1e-4f) {
    // Where three perpendicular axes go determines the rotation completely. A quaternion and its
    // negation pass as equal, because they turn vectors the same way.
    for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
        if (!Near(actual * axis, expected * axis, tolerance)) {
            return testing::AssertionFailure()
                   << testing::PrintToString(actual) << " and " << testing::PrintToString(expected)
                   << " send " << testing::PrintToString(axis) << " to "
                   << testing::PrintToString(actual * axis) << " and "
                   << testing::PrintToString(expected * axis);
        }
    }
    return testing::AssertionSuccess();
}

// Distance between two angles in degrees, across the 0/360 seam.
float DegreesApart(float a, float b) {
    // The remainder folds the difference into -180 to 180. For 359.9 and 0.1 the difference 359.8
    // becomes -0.2, so they are 0.2 apart.
    return std::fabs(std::remainder(a - b, 360.0f));
}

// ---- Compile-time: the operators are constexpr and the frame is left-handed.

static_assert(Vector3{1, 2, 3} + Vector3::one() == Vector3{2, 3, 4});
static_assert(2.0f * Vector3{1, 2, 3} - Vector3{1, 2, 3} * 1.0f == Vector3{1, 2, 3});
static_assert(-Vector3::left() == Vector3::right() && -Vector3::forward() == Vector3::back());
static_assert((Vector3{2, 4, 6} / 2.0f) == Vector3{1, 2, 3});
static_assert(Vector2{1, 2} + Vector2::one() * 2.0f == Vector2{3, 4});
// Shows that the compound operators work in constant expressions: (1, 1, 1) becomes (1, 2, 1),
// then (0, 2, 1), then (0, 4, 2).
static_assert([] {
    Vector3 v{1, 1, 1};
    v += Vector3::up();
    v -= Vector3::right();
    v *= 2.0f;
    return v == Vector3{0, 4, 2};
}());
// The order of the operands matters: swapping them in these three would give back, left and down.
static_assert(Cross(Vector3::right(), Vector3::up()) == Vector3::forward());
static_assert(Cross(Vector3::up(), Vector3::forward()) == Vector3::right());
static_assert(Cross(Vector3::forward(), Vector3::right()) == Vector3::up());
static_assert(Scale(Vector3{1, 2, 3}, Vector3{4, 5, 6}) == Vector3{4, 10, 18});
static_assert(ToVector2(Vector3{1, 2, 3}) == Vector2{1, 2} && ToVector3(Vector2{1, 2}) == Vector3{1, 2, 0});
// A default quaternion is the identity, with w = 1, and not four zeros, which would be no rotation
// at all.
static_assert(Vector3{} == Vector3::zero() && Quaternion{} == Quaternion::identity());

// ---- Mathf

TEST(Mathf, LerpClampsTAndUnclampedExtrapolates) {
    struct Case {
        float t, clamped, unclamped;
    };
    // The unclamped value is 2 + 4t, so t = -0.5 gives 0 and t = 1.5 gives 8, while the clamped
    // one stays at 2 and 6.
    for (const Case& c : {Case{-0.5f, 2.0f, 0.0f}, Case{0.0f, 2.0f, 2.0f}, Case{0.25f, 3.0f, 3.0f},
                          Case{1.0f, 6.0f, 6.0f}, Case{1.5f, 6.0f, 8.0f}}) {
        EXPECT_FLOAT_EQ(engine::Lerp(2.0f, 6.0f, c.t), c.clamped) << "t=" << c.t;
        EXPECT_FLOAT_EQ(engine::LerpUnclamped(2.0f, 6.0f, c.t), c.unclamped) << "t=" << c.t;
    }
}

TEST(Mathf, InverseLerpAndClampsStayInRange) {
    EXPECT_FLOAT_EQ(engine::InverseLerp(2.0f, 6.0f, 3.0f), 0.25f);
    // The range may run downwards: (3 - 6) / (2 - 6) = 0.75.
    EXPECT_FLOAT_EQ(engine::InverseLerp(6.0f, 2.0f, 3.0f), 0.75f);
    EXPECT_EQ(engine::InverseLerp(2.0f, 6.0f, -10.0f), 0.0f);
    EXPECT_EQ(engine::InverseLerp(2.0f, 6.0f, 10.0f), 1.0f);
    EXPECT_EQ(engine::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);  // empty range, not NaN
    EXPECT_EQ(engine::Clamp(5.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ(engine::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(engine::ClampInt(-3, 0, 10), 0);
    EXPECT_EQ(engine::ClampInt(7, 0, 10), 7);
    EXPECT_EQ(engine::ClampInt(12, 0, 10), 10);
}

TEST(Mathf, MoveTowardsStepsByMaxDeltaAndStopsAtTarget) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // The step is a positive size whichever way the target lies, and a remainder smaller than the
    // step is covered exactly: 0.9 with step 0.3 ends at 1, not 1.2.
    for (const Case& c :
         {Case{0.0f, 1.0f, 0.3f, 0.3f}, Case{0.9f, 1.0f, 0.3f, 1.0f}, Case{1.0f, -1.0f, 0.5f, 0.5f},
          Case{-0.8f, -1.0f, 0.5f, -1.0f}, Case{2.0f, 2.0f, 0.1f, 2.0f}}) {
        EXPECT_FLOAT_EQ(engine::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " -> " << c.target << " by " << c.maxDelta;
    }
}

TEST(Mathf, ApproximatelyIsRelativeAndTightNearZero) {
    struct Case {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the larger value: 0.5 apart passes at a million, while 0.0001 apart
    // fails at 1. Near zero it is so small that even 1e-30 does not count as 0.
    for (const Case& c :
         {Case{1.0f, 1.0f + 1e-7f, true}, Case{1.0f, 1.0001f, false}, Case{1e6f, 1e6f + 0.5f, true},
          Case{1e6f, 1e6f + 4.0f, false}, Case{0.0f, 0.0f, true}, Case{0.0f, 1e-30f, false}}) {
        EXPECT_EQ(engine::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(SmoothDamp, ScalarSettlesOnAStepTargetWithoutOvershoot) {
    struct Case {
        float start, target;
    };
    for (const Case& c : {Case{0.0f, 10.0f}, Case{5.0f, -3.0f}}) {
        // The sign lets the same two assertions serve for rising and falling. Going from 5 to -3,
        // a position of 1 gives (1 + 3) * -1 = -4, which is still short of the target.
        const float direction = c.target > c.start ? 1.0f : -1.0f;
        float x = c.start;
        // SmoothDamp reads and updates this velocity, so it must live outside the loop; starting
        // each frame from 0 would lose the motion built up so far.
        float velocity = 0.0f;
        for (int frame = 0; frame < 4 * 60; ++frame) {
            const float before = x;
            x = engine::SmoothDamp(x, c.target, velocity, 0.3f, kInf, kFrame);
            ASSERT_LE((x - c.target) * direction, 0.0f) << "passed the target at frame " << frame;
            ASSERT_GE((x - before) * direction, 0.0f) << "turned back at frame " << frame;
        }
        EXPECT_NEAR(x, c.target, 1e-4f);
        EXPECT_NEAR(velocity, 0.0f, 1e-3f);
    }
}

TEST(SmoothDamp, ScalarRespectsMaxSpeed) {
    float x = 0.0f;
    float velocity = 0.0f;
    float fastest = 0.0f;
    // At 2 units a second the 10 units take at least five seconds, so the loop runs for ten to
    // leave time for settling.
    for (int frame = 0; frame < 10 * 60; ++frame) {
        const float before = x;
        x = engine::SmoothDamp(x, 10.0f, velocity, 0.3f, 2.0f, kFrame);
        // Speed is taken from the distance really covered, not from the velocity variable, so the
        // cap is checked on what the caller sees.
        fastest = std::max(fastest, (x - before) / kFrame);
    }
    EXPECT_LE(fastest, 2.0f * 1.001f);
    EXPECT_GT(fastest, 1.9f);  // it is capped, not just slow
    EXPECT_NEAR(x, 10.0f, 1e-4f);
}

TEST(SmoothDamp, SnapsToTargetInsteadOfPassingIt) {
    // At 100 units a second one frame covers about 1.67 units, more than the 1 unit left.
    float velocity = 100.0f;  // fast enough to jump past in one frame
    EXPECT_EQ(engine::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, kInf, kFrame), 1.0f);
    // The velocity has to be cleared with the snap; left over, it would push the value past the
    // target in the next frame.
    EXPECT_EQ(velocity, 0.0f);

    Vector3 velocity3{100.0f, 0.0f, 0.0f};
    EXPECT_EQ(engine::SmoothDamp(Vector3::zero(), Vector3::right(), velocity3, 0.3f, kInf, kFrame),
              Vector3::right());
    EXPECT_EQ(velocity3, Vector3::zero());
}

TEST(SmoothDamp, VectorSettlesOnAStepTargetWithoutOvershoot) {
    const Vector3 target{3.0f, 0.0f, 4.0f};
    Vector3 x;
    Vector3 velocity;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        x = engine::SmoothDamp(x, target, velocity, 0.3f, kInf, kFrame);
        // The path starts at the origin, so this product is negative before the target and turns
        // positive once the position lies beyond it.
        ASSERT_LE(Dot(x - target, target), 0.0f) << "passed the target at frame " << frame;
    }
    EXPECT_TRUE(Near(x, target));
    EXPECT_TRUE(Near(velocity, Vector3::zero(), 1e-3f));
}

TEST(SmoothDamp, VectorCapsSpeedByLengthNotPerAxis) {
    // On a diagonal a per-axis cap would let it run at sqrt(2) times maxSpeed.
    const Vector3 target{10.0f, 10.0f, 0.0f};
    Vector3 x;
    Vector3 velocity;
    float fastest = 0.0f;
    // The diagonal is about 14.1 units long, which takes a little over seven seconds at the cap;
    // twelve leave time to settle.
    for (int frame = 0; frame < 12 * 60; ++frame) {
        const Vector3 before = x;
        x = engine::SmoothDamp(x, target, velocity, 0.3f, 2.0f, kFrame);
        fastest = std::max(fastest, Distance(x, before) / kFrame);
        // Both axes have the same start and target, so they differ only if the cap changes the
        // direction instead of just the length.
        ASSERT_NEAR(x.x, x.y, 1e-4f) << "left the straight line at frame " << frame;
    }
    EXPECT_LE(fastest, 2.0f * 1.001f);
    EXPECT_GT(fastest, 1.9f);
    EXPECT_TRUE(Near(x, target));
}

// ---- Vectors

TEST(Vector, NormalizedIsUnitOrZeroForTinyVectors) {
    // The extra parentheses are needed: the preprocessor would otherwise take the commas inside
    // the braces as separators between macro arguments.
    EXPECT_FLOAT_EQ((Vector3{3, 0, 4}).Magnitude(), 5.0f);
    EXPECT_TRUE(Near((Vector3{3, 0, 4}).Normalized(), {0.6f, 0.0f, 0.8f}, 1e-6f));
    EXPECT_TRUE(Near((Vector3{0, -2, 0}).Normalized(), Vector3::down(), 1e-6f));
    // Vectors this short count as having no direction, so a caller must be ready for a zero result
    // instead of a unit vector.
    EXPECT_EQ((Vector3{1e-6f, 0, 0}).Normalized(), Vector3::zero());
    EXPECT_EQ(Vector3::zero().Normalized(), Vector3::zero());  // not NaN
    EXPECT_FLOAT_EQ((Vector2{3, 4}).Normalized().x, 0.6f);
    EXPECT_EQ((Vector2{0, 1e-6f}).Normalized(), Vector2::zero());
}

TEST(Vector, LerpClampsAndDistanceMeasures) {
    const Vector3 to{2, 4, 6};
    EXPECT_EQ(Lerp(Vector3::zero(), to, 2.0f), to);
    EXPECT_EQ(Lerp(Vector3::zero(), to, -1.0f), Vector3::zero());
    EXPECT_EQ(LerpUnclamped(Vector3::zero(), to, 2.0f), (Vector3{4, 8, 12}));
    EXPECT_EQ(Lerp(Vector2::zero(), Vector2{2, 4}, 0.5f), (Vector2{1, 2}));
    EXPECT_FLOAT_EQ(Distance(Vector3{1, 2, 3}, Vector3{4, 6, 3}), 5.0f);
    EXPECT_FLOAT_EQ(Distance(Vector2{1, 2}, Vector2{4, 6}), 5.0f);
}

TEST(Vector, MoveTowardsStepsAlongTheLineAndStopsAtTarget) {
    const Vector3 target{3, 0, 4};
    Vector3 x;
    // The target is 5 away, so one unit along the line is (3, 0, 4) / 5.
    x = MoveTowards(x, target, 1.0f);
    EXPECT_TRUE(Near(x, {0.6f, 0.0f, 0.8f}, 1e-6f));
    // Four more steps make five units in all, and the last must land on the target itself, as the
    // exact comparison below requires.
    for (int i = 0; i < 4; ++i) x = MoveTowards(x, target, 1.0f);
    EXPECT_EQ(x, target);
    EXPECT_EQ(MoveTowards(x, target, 1.0f), target);
    EXPECT_EQ(MoveTowards(Vector2{0, 0}, Vector2{0, 3}, 1.0f), (Vector2{0, 1}));
    EXPECT_EQ(MoveTowards(Vector2{0, 2.5f}, Vector2{0, 3}, 1.0f), (Vector2{0, 3}));
}

// ---- Quaternion

TEST(Quaternion, EulerTurnsAxesTheLeftHandedWay) {
    struct Case {
        Vector3 euler, in, out;
    };
    // Each case is a turn about a single axis, so the order of the axes plays no part here; the
    // next test covers it.
    for (const Case& c : {
             Case{{0, 90, 0}, Vector3::forward(), Vector3::right()},
             Case{{90, 0, 0}, Vector3::forward(), Vector3::down()},
             Case{{0, 0, 90}, Vector3::right(), Vector3::up()},
             Case{{0, -90, 0}, Vector3::forward(), Vector3::left()},
             Case{{0, 180, 0}, Vector3::right(), Vector3::left()},
         }) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << testing::PrintToString(c.euler);
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // Pitching forward down and then yawing leaves it down; yawing first would end at right.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::forward(), Vector3::down()));
    // Rolling right up and then yawing leaves it up; yawing first would end at back.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::right(), Vector3::up()));
    // Read from right to left: 50 degrees about z, then 30 about x, then 40 about y.
    const Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) *
                                Quaternion::AngleAxis(30, Vector3::right()) *
                                Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(SameRotation(Quaternion::Euler(30, 40, 50), composed));
}

TEST(Quaternion, ProductAppliesRightOperandFirst) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(-40, 75, 5);
    const Vector3 v{1, 2, 3};
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
    EXPECT_TRUE(Near(Inverse(a) * (a * v), v));
    EXPECT_TRUE(SameRotation(a * Inverse(a), Quaternion::identity()));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // These inputs keep x within 90 degrees of level (300 is -60), the range in which the angles
    // come back as they went in. 89.9 comes close to the pole, where y and z start to describe the
    // same turn.
    for (Vector3 euler : {Vector3{0, 0, 0}, Vector3{10, 20, 30}, Vector3{45, 200, 300}, Vector3{300, 10, 170},
                          Vector3{89, 45, 45}, Vector3{89.9f, 0, 0}, Vector3{0, 359.5f, 0}}) {
        const Vector3 back = Quaternion::Euler(euler).EulerAngles();
        // Compared across the seam, because an input of 0 may come back as a hair under 360.
        EXPECT_LT(DegreesApart(back.x, euler.x), 1e-3f) << testing::PrintToString(back);
        EXPECT_LT(DegreesApart(back.y, euler.y), 1e-3f) << testing::PrintToString(back);
        EXPECT_LT(DegreesApart(back.z, euler.z), 1e-3f) << testing::PrintToString(back);
    }
}

TEST(Quaternion, EulerAnglesAreInRangeAndRebuildTheRotation) {
    // Negative, beyond 90 in x, and gimbal-locked inputs come back as other angles for the same rotation.
    for (Vector3 euler : {Vector3{-30, -45, -60}, Vector3{120, 0, 0}, Vector3{90, 30, 20},
                          Vector3{-90, 10, 40}, Vector3{400, -720, 30}, Vector3{-1e-5f, -1e-5f, -1e-5f}}) {
        const Quaternion q = Quaternion::Euler(euler);
        const Vector3 back = q.EulerAngles();
        for (float angle : {back.x, back.y, back.z}) {
            EXPECT_GE(angle, 0.0f);
            // The upper end is excluded, which is what the tiny negative input tries: -1e-5 + 360
            // rounds to exactly 360 in a float, so adding a full turn is not enough and the result
            // must wrap to 0.
            EXPECT_LT(angle, 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 1e-3f)) << testing::PrintToString(euler);
    }
    const Vector3 negative = Quaternion::Euler(-30, -45, -60).EulerAngles();
    // Each angle gains a full turn: -30 becomes 330, -45 becomes 315 and -60 becomes 300.
    EXPECT_TRUE(Near(negative, {330, 315, 300}, 1e-2f));
}

TEST(Quaternion, AngleAxisNormalisesTheAxisAndIgnoresAZeroOne) {
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, {0, 5, 0}), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::zero()), Quaternion::identity());
}

TEST(Quaternion, AngleMeasuresRotationsNotComponents) {
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    // Negating all four components leaves the rotation unchanged, so the angle between the two
    // must be 0.
    const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
    EXPECT_EQ(Angle(q, q), 0.0f);
    EXPECT_EQ(Angle(q, negated), 0.0f);
    EXPECT_NEAR(Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(Angle(Quaternion::identity(), Quaternion::Euler(0, 270, 0)), 90.0f, 1e-3f);
    // For so small an angle the cosine of its half rounds to 1 in a float, and an angle taken from
    // it would be 0. The result must still tell 0.01 degrees apart.
    EXPECT_NEAR(Angle(q, Quaternion::AngleAxis(0.01f, {1, 1, 0}) * q), 0.01f, 1e-4f);

    EXPECT_TRUE(ApproxEqual(q, negated));
    EXPECT_FALSE(ApproxEqual(q, Quaternion::AngleAxis(0.01f, Vector3::up()) * q));
    // The third argument is a tolerance in degrees; the line before shows that the default is
    // tighter than 0.01.
    EXPECT_TRUE(ApproxEqual(q, Quaternion::AngleAxis(0.01f, Vector3::up()) * q, 0.02f));
}

TEST(Quaternion, NormalizeMakesUnitAndFallsBackToIdentity) {
    // Divided by its length, the square root of 8, this is about (0, 0.707, 0, 0.707), a quarter
    // turn about up.
    const Quaternion q = Normalize(Quaternion{0, 2, 0, 2});
    EXPECT_NEAR(Dot(q, q), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(Normalize(Quaternion{0, 0, 0, 0}), Quaternion::identity());
}

TEST(LookRotation, PlusXIsAQuarterTurnAboutUp) {
    const Quaternion q = Quaternion::LookRotation(Vector3::right());
    EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near(q * Vector3::up(), Vector3::up()));
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(Near(q.EulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    // A zero direction gives no way to look, and the answer is the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(LookRotation, LooksAlongForwardWithUpAsCloseAsPossible) {
    struct Case {
        Vector3 forward, up;
    };
    // Neither vector needs unit length, and up need not be perpendicular to forward.
    for (const Case& c : {Case{Vector3::forward(), Vector3::right()}, Case{{0, 0, 3}, {1, 1, 0}},
                          Case{{1, 2, 3}, Vector3::up()}, Case{{-1, -0.5f, 0.2f}, {0, 2, 1}}}) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        const Vector3 f = c.forward.Normalized();
        const Vector3 up = q * Vector3::up();
        EXPECT_TRUE(Near(q * Vector3::forward(), f)) << testing::PrintToString(c.forward);
        // Together the next three checks fix the roll: up is perpendicular to forward, lies in the
        // plane of forward and the requested up, and is on the requested side.
        EXPECT_NEAR(Dot(up, f), 0.0f, 1e-5f);
        EXPECT_NEAR(Dot(up, Cross(c.up, f)), 0.0f, 1e-5f) << "tilted out of the forward/up plane";
        EXPECT_GT(Dot(up, c.up), 0.0f) << "upside down";
    }
    // Rolled so that up points right: right then points down.
    const Quaternion rolled = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_TRUE(Near(rolled * Vector3::up(), Vector3::right()));
    EXPECT_TRUE(Near(rolled * Vector3::right(), Vector3::down()));
}

TEST(LookRotation, ForwardParallelToUpStillLooksAlongForward) {
    struct Case {
        Vector3 forward, up;
    };
    // With forward along up, against it, or with no up at all, their cross product is zero and
    // gives no sideways axis, so another one has to be chosen.
    for (const Case& c : {Case{Vector3::up(), Vector3::up()}, Case{{0, -5, 0}, Vector3::up()},
                          Case{Vector3::right(), Vector3::left()}, Case{Vector3::back(), Vector3::forward()},
                          Case{Vector3::up(), Vector3::zero()}}) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        // The length check also catches NaN, the usual result of normalising a zero axis.
        EXPECT_NEAR(Dot(q, q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.Normalized()))
            << testing::PrintToString(c.forward);
    }
    // No roll is thrown in: straight up is a plain pitch, straight back a plain yaw.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::up()), Quaternion::Euler(-90, 0, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back(), Vector3::forward()),
                             Quaternion::Euler(0, 180, 0)));
}

TEST(RotateTowards, StepsExactlyTheGivenDegrees) {
    const Quaternion from = Quaternion::Euler(10, 0, 0);
    const Quaternion to = Quaternion::Euler(10, 90, 30);
    const float total = Angle(from, to);
    const Quaternion step = RotateTowards(from, to, 10.0f);
    EXPECT_NEAR(Angle(from, step), 10.0f, 1e-3f);
    // The two parts add up to the whole angle only if the step lies on the shortest path.
    EXPECT_NEAR(Angle(step, to), total - 10.0f, 1e-3f);  // on the way, not off to the side
}

TEST(RotateTowards, ReachesTargetExactlyAndNeverOvershoots) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    Quaternion q = from;
    float remaining = 90.0f;
    // 90 / 7 is a little under 13: twelve steps cover 84 degrees and the thirteenth the last 6.
    // The limit ends the loop if the target is never hit exactly.
    for (int i = 0; i < 13 && !(q == to); ++i) {
        q = RotateTowards(q, to, 7.0f);
        const float left = Angle(q, to);
        ASSERT_LT(left, remaining);
        ASSERT_NEAR(Angle(from, q) + left, 90.0f, 1e-2f) << "went past or off the path";
        remaining = left;
    }
    EXPECT_EQ(q, to);
    EXPECT_EQ(RotateTowards(Quaternion::Euler(0, 85, 0), to, 7.0f), to);
    // No angle is left between the two here, so a step fraction worked out by dividing by it would
    // fail.
    EXPECT_EQ(RotateTowards(to, to, 7.0f), to);
}

TEST(Slerp, EndpointsMidpointAndClampedT) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1.0f), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2.0f), b));
    // Without the clamp, t = 2 carries the quarter turn on to a half turn.
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
}

TEST(Slerp, TakesTheShortWayRound) {
    const Quaternion a = Quaternion::identity();
    // 270 degrees of yaw is 90 the other way, and a negated quaternion is the same rotation.
    EXPECT_TRUE(SameRotation(Slerp(a, Quaternion::Euler(0, 270, 0), 0.5f), Quaternion::Euler(0, -45, 0)));
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    // Half of the way to the negated form must still be 45 degrees; blending the components as
    // they stand would go the long way round.
    EXPECT_TRUE(SameRotation(Slerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Very close rotations still interpolate rather than jump.
    const Quaternion near = Quaternion::Euler(0, 0.02f, 0);
    // The usual formula divides by the sine of the angle, which is almost 0 here.
    EXPECT_NEAR(Angle(a, Slerp(a, near, 0.5f)), 0.01f, 1e-4f);
}

// ---- Matrix4x4

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
    const Vector3 t{1, 2, 3};
    const Matrix4x4 m = Matrix4x4::TRS(t, Quaternion::Euler(0, 90, 0), {2, 3, 4});
    // Forward is scaled by 4 to (0, 0, 4), turned to (4, 0, 0), and only then moved by t.
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::forward()), Vector3{4, 0, 0} + t));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::up()), Vector3{0, 3, 0} + t));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::right()), Vector3{0, 0, -2} + t));  // scaled along its own x
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward()), {4, 0, 0}));  // directions ignore translation
    // Column-major: the translation is the last column.
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    // Row 0, column 3 is the same element as m[12], since the index is row + 4 * column.
    EXPECT_EQ(m(0, 3), 1.0f);
}

TEST(Matrix4x4, ProductAppliesRightOperandFirst) {
    const Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one());
    const Matrix4x4 b = Matrix4x4::TRS({0, 0, 5}, Quaternion::Euler(30, 0, 0), {1, 2, 1});
    const Vector3 p{1, 2, 3};
    // Here b acts on the point first and a on the result. Both turn, and they move along different
    // axes, so the other order would give a different point.
    EXPECT_TRUE(Near((a * b).MultiplyPoint(p), a.MultiplyPoint(b.MultiplyPoint(p))));
    EXPECT_TRUE(Near((Matrix4x4::identity() * b).MultiplyPoint(p), b.MultiplyPoint(p)));
}

TEST(Matrix4x4, InverseUndoesARotatedNonUniformlyScaledTrs) {
    const Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, Quaternion::Euler(30, 45, 60), {2.0f, 0.5f, 3.0f});
    const Matrix4x4 inv = m.Inverse();
    for (Vector3 p : {Vector3::zero(), Vector3{1, 2, 3}, Vector3{-4, 0.5f, 7}}) {
        EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p)) << testing::PrintToString(p);
        // Both orders are tried, since the inverse must undo the matrix from either side.
        EXPECT_TRUE(Near(m.MultiplyPoint(inv.MultiplyPoint(p)), p)) << testing::PrintToString(p);
    }
    const Matrix4x4 product = m * inv;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Matrix4x4::identity().m[i], 1e-5f) << i;
}

TEST(Matrix4x4, InverseHandlesProjectionsAndRefusesSingular) {
    Matrix4x4 projective = Matrix4x4::TRS({0, 1, 2}, Quaternion::Euler(10, 20, 30), {1, 2, 3});
    // For the point below, with z = 3, w becomes 0.5 * 3 + 1 = 2.5. MultiplyPoint has to divide by
    // it, or the way there and back would not return the point.
    projective(3, 2) = 0.5f;  // w grows with z, as in a perspective projection
    const Matrix4x4 product = projective * projective.Inverse();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], Matrix4x4::identity().m[i], 1e-5f) << i;
    const Vector3 p{1, 2, 3};
    EXPECT_TRUE(Near(projective.Inverse().MultiplyPoint(projective.MultiplyPoint(p)), p));

    // A y scale of 0 flattens space and cannot be undone; the answer is a matrix of zeros, not
    // infinities.
    const Matrix4x4 flat = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 0, 1}).Inverse();
    for (float v : flat.m) EXPECT_EQ(v, 0.0f);
}

TEST(Matrix4x4, InverseTrsMatchesTheFullInverse) {
    struct Pose {
        Vector3 t;
        Vector3 euler;
        Vector3 s;
    };
    // The last pose has a negative scale, so mirroring is covered as well as stretching.
    for (const Pose& pose :
         {Pose{{1, -2, 3}, {30, 45, 60}, {2.0f, 0.5f, 3.0f}}, Pose{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
          Pose{{-5, 7, 0.25f}, {0, 90, 0}, {-1, 1, 4}}}) {
        const Quaternion r = Quaternion::Euler(pose.euler);
        const Matrix4x4 cheap = Matrix4x4::InverseTRS(pose.t, r, pose.s);
        const Matrix4x4 full = Matrix4x4::TRS(pose.t, r, pose.s).Inverse();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(cheap.m[i], full.m[i], 1e-5f) << i;
    }
    // A flat axis maps to zero instead of to infinity.
    const Matrix4x4 flat = Matrix4x4::InverseTRS({1, 2, 3}, Quaternion::identity(), {1, 0, 1});
    // Relative to the translation the point is (1, 3, 1), and the flat axis turns the 3 into 0.
    // The full inverse gives zeros throughout for such a scale, so the two functions can be
    // swapped only when no scale is 0.
    EXPECT_TRUE(Near(flat.MultiplyPoint({2, 5, 4}), {1, 0, 1}));
}

}  // namespace
