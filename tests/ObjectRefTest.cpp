/*
 * Checks that an ObjectRef follows its target's life: it still reaches the target after Destroy,
 * which only marks it, and reads null once Frame() has ended the frame.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Scene.h"
#include "support/WorldTest.h"

namespace {
using engine::ObjectRef;

// Stands for a miner: consumed by a merge, while others still hold references to it.
struct Digger : engine::Component {
    int level = 3;
};

using ObjectRefs = WorldTest;

TEST_F(ObjectRefs, ADestroyedObjectReadsAbsentAfterTheEndOfTheFrame) {
    auto& miner = scene().CreateGameObject("miner").AddComponent<Digger>();
    ObjectRef<Digger> toMiner = &miner;
    ObjectRef<engine::GameObject> toObject = miner.gameObject();
    // Copied while the target lives, so its null after the frame cannot come from copying an
    // already empty reference.
    const ObjectRef<Digger> copy = toMiner;

    scene().Destroy(miner.gameObject());
    ASSERT_TRUE(toMiner) << "still there until the frame ends";
    EXPECT_EQ(toMiner->level, 3);
    EXPECT_TRUE(toMiner->IsBeingDestroyed());
    Frame();
    EXPECT_FALSE(toMiner);
    EXPECT_EQ(toMiner.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(toObject.get(), nullptr);
}

TEST_F(ObjectRefs, AComponentDestroyedAloneLeavesItsObjectReachable) {
    auto& object = scene().CreateGameObject("o");
    ObjectRef<Digger> toDigger = object.AddComponent<Digger>();
    ObjectRef<engine::GameObject> toObject = object;
    // Destroys the component, not its owner, so `object` stays valid to compare against after the
    // frame.
    scene().Destroy(*toDigger);
    Frame();
    EXPECT_EQ(toDigger, nullptr);
    EXPECT_EQ(toObject, &object);
}

TEST_F(ObjectRefs, EmptyAndResetRefsReadNull) {
    ObjectRef<Digger> none;
    EXPECT_FALSE(none);
    ObjectRef<Digger> some = scene().CreateGameObject("o").AddComponent<Digger>();
    // No Destroy or Frame runs here, so the null comes from reset() alone.
    some.reset();
    EXPECT_EQ(some.get(), nullptr);
    EXPECT_EQ(some, none);
}

}  // namespace
