/*
 * Checks small engine services that other code leans on: the object pool's reuse order and limits,
 * the repeatability and bounds of the random numbers, and the one-frame life of input. The pool
 * and random tests need no scene, while the input test feeds events into a scene and steps it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/ObjectPool.h"
#include "engine/base/Random.h"
#include "engine/platform/Input.h"
#include "engine/scene/Scene.h"
#include "support/WorldTest.h"

namespace {

TEST(ObjectPoolPrimitive, ReusesLastReturnedFirstAndDiscardsPastMaxSize) {
    int created = 0;
    std::vector<std::string> events;
    engine::ObjectPool<int>::Actions actions{
        [&created] { return ++created; },
        [&events](int i) { events.push_back("take " + std::to_string(i)); },
        [&events](int i) { events.push_back("return " + std::to_string(i)); },
        [&events](int i) { events.push_back("discard " + std::to_string(i)); },
        nullptr,
    };
    // The 2 is the most items the store keeps; created ending at 3 shows that the 4 makes nothing
    // in advance.
    engine::ObjectPool<int> pool(actions, 4, 2);
    int a = pool.Take();
    int b = pool.Take();
    int c = pool.Take();
    pool.Return(a);
    pool.Return(b);
    pool.Return(c);  // the store already holds two
    EXPECT_EQ(pool.inactiveCount(), 2u);
    EXPECT_EQ(pool.Take(), b);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(created, 3);
    // Three takes fill events 0 to 2 and two returns 3 and 4, so the third return lands at 5. Its
    // return action runs even though the item is then discarded.
    EXPECT_EQ(events[5], "return 3");
    EXPECT_EQ(events[6], "discard 3");
}

TEST(ObjectPoolPrimitive, DropsStoredItemsThatAreNoLongerUsable) {
    std::set<int> dead;
    int created = 0;
    engine::ObjectPool<int> pool({[&created] { return ++created; }, nullptr, nullptr, nullptr,
                                  [&dead](const int& i) { return dead.count(i) == 0; }},
                                 0, 10);
    pool.Return(pool.Take());  // 1 in the store
    // Item 1 dies while stored, so Take must drop it and create 2.
    dead.insert(1);
    EXPECT_EQ(pool.Take(), 2);
}

TEST(RandomNumbers, SameSeedSameSequenceAndRangesHold) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float fa = a.Range(-1.5f, 1.5f);
        EXPECT_EQ(fa, b.Range(-1.5f, 1.5f));
        EXPECT_GE(fa, -1.5f);
        EXPECT_LE(fa, 1.5f);
        int ia = a.Range(0, 25);
        EXPECT_EQ(ia, b.Range(0, 25));
        EXPECT_GE(ia, 0);
        EXPECT_LT(ia, 25);
        // The |= does not short-circuit, so a draws on every pass; b draws once below to stay in
        // step with it.
        differs |= c.NextUInt() != a.NextUInt();
        b.NextUInt();
    }
    EXPECT_TRUE(differs);
    // An empty range gives its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}

// About 80 draws fall on each value, and the fixed seed makes the outcome the same on every run.
TEST(RandomNumbers, IntRangeReachesEveryValue) {
    engine::Random r(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 25));
    EXPECT_EQ(seen.size(), 25u);
}

using InputFrames = WorldTest;

// Fed input is readable at once, before any frame, and stepping the frame clears it.
TEST_F(InputFrames, InputLastsOneFrame) {
    scene().input().FeedPointerUp({10, 20});
    scene().input().FeedKeyDown(engine::Key::G);
    EXPECT_TRUE(scene().input().GetPointerUp());
    EXPECT_TRUE(scene().input().GetKeyDown(engine::Key::G));
    EXPECT_FALSE(scene().input().GetKeyDown(engine::Key::A));
    Frame();
    EXPECT_FALSE(scene().input().GetPointerUp());
    EXPECT_FALSE(scene().input().GetKeyDown(engine::Key::G));
}

}  // namespace
