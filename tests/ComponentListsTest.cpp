/*
 * Checks that the vectors returned by ActiveComponents hold exactly the components that are
 * enabled on objects active in the hierarchy. Small component classes with different base layouts
 * are attached to objects in the test world's scene, then switched through their own flag, their
 * object or a parent. Each result is compared as a set, so list order is not part of what is
 * tested. The last test repeats this with random switches against a search done from scratch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/WorldTest.h"

// The scene's per-class lists of active and enabled components.
namespace {
using engine::Component;
using engine::GameObject;

struct Body : Component {};
struct Box : Body {};
struct Sphere : Body {};
// The component part is not the first base: the list must hold the adjusted pointer.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
struct Marker : Tagged, Component {};

// Drops order and duplicates, so a test that must rule out a double entry has to check the
// vector's size too.
template <class T>
std::set<const T*> AsSet(const std::vector<T*>& list) {
    return {list.begin(), list.end()};
}

using ActiveLists = WorldTest;

TEST_F(ActiveLists, FollowEnableDisableDeactivationAndDestruction) {
    auto& parent = scene().CreateGameObject("parent");
    auto& a = scene().CreateGameObject("a", &parent.transform()).AddComponent<Box>();
    auto& b = scene().CreateGameObject("b").AddComponent<Box>();
    // Held by reference for the whole test: the later checks read this same vector after each
    // change instead of asking the scene again.
    const auto& boxes = scene().ActiveComponents<Box>();
    EXPECT_EQ(AsSet(boxes), (std::set<const Box*>{&a, &b}));

    a.SetEnabled(false);
    EXPECT_EQ(AsSet(boxes), (std::set<const Box*>{&b}));
    a.SetEnabled(true);
    // a is enabled again by now, so only its inactive parent can keep it off the list.
    parent.SetActive(false);
    EXPECT_EQ(AsSet(boxes), (std::set<const Box*>{&b}));
    parent.SetActive(true);
    EXPECT_EQ(AsSet(boxes), (std::set<const Box*>{&a, &b}));

    scene().Destroy(b.gameObject());
    EXPECT_EQ(boxes.size(), 2u) << "listed until the end of the frame";
    Frame();
    EXPECT_EQ(AsSet(boxes), (std::set<const Box*>{&a}));
}

TEST_F(ActiveLists, AClassListHoldsDerivedClassesWithAdjustedPointers) {
    auto& box = scene().CreateGameObject("box").AddComponent<Box>();
    auto& sphere = scene().CreateGameObject("sphere").AddComponent<Sphere>();
    auto& marker = scene().CreateGameObject("marker").AddComponent<Marker>();
    // The marker is a Component but no Body, so it must be missing here, yet it counts among the
    // three Components below.
    EXPECT_EQ(AsSet(scene().ActiveComponents<Body>()), (std::set<const Body*>{&box, &sphere}));
    ASSERT_EQ(scene().ActiveComponents<Marker>().size(), 1u);
    EXPECT_EQ(scene().ActiveComponents<Marker>()[0], &marker);
    EXPECT_EQ(scene().ActiveComponents<Marker>()[0]->tag, 7);
    EXPECT_EQ(scene().ActiveComponents<Component>().size(), 3u);
    EXPECT_TRUE(scene().ActiveComponents<Sphere>()[0] == &sphere);
}

TEST_F(ActiveLists, ComponentsThatNeverWokeOrAreDisabledAreNotListed) {
    auto& hidden = scene().CreateGameObject("hidden");
    // Deactivated before the Box is added, so that Box is never active, while the one on "off" is
    // added to an active object and then disabled.
    hidden.SetActive(false);
    hidden.AddComponent<Box>();
    scene().CreateGameObject("off").AddComponent<Box>().SetEnabled(false);
    EXPECT_TRUE(scene().ActiveComponents<Box>().empty());
}

// Many components of several classes switched at random: every list always equals what a search finds.
TEST_F(ActiveLists, StayExactUnderRandomSwitching) {
    std::vector<Body*> bodies;
    std::vector<GameObject*> holders;
    for (int i = 0; i < 6; ++i) holders.push_back(&scene().CreateGameObject("holder"));
    for (int i = 0; i < 60; ++i) {
        auto& o = scene().CreateGameObject("o", &holders[static_cast<std::size_t>(i % 6)]->transform());
        // Even indices become boxes and odd ones spheres. The cast gives both branches the common
        // type Body*.
        bodies.push_back(i % 2 == 0 ? static_cast<Body*>(&o.AddComponent<Box>()) : &o.AddComponent<Sphere>());
    }
    const auto& all = scene().ActiveComponents<Body>();
    const auto& boxes = scene().ActiveComponents<Box>();
    engine::Random random(11);
    for (int step = 0; step < 2000; ++step) {
        const int pick = random.Range(0, 60);
        Body& body = *bodies[static_cast<std::size_t>(pick)];
        switch (random.Range(0, 3)) {
            case 0:
                body.SetEnabled(!body.enabled());
                break;
            case 1:
                body.gameObject().SetActive(!body.gameObject().activeSelf());
                break;
            default: {
                // The picked body's own parent: pick 14 gives holder 2, which switches bodies 2,
                // 8, 14 and so on up to 56 together.
                GameObject& holder = *holders[static_cast<std::size_t>(pick % 6)];
                holder.SetActive(!holder.activeSelf());
            }
        }
        std::set<const Body*> expectedAll;
        std::set<const Box*> expectedBoxes;
        for (Body* b : bodies) {
            // activeInHierarchy rather than activeSelf, because a body's own object may be on
            // while its holder is off.
            if (!b->enabled() || !b->gameObject().activeInHierarchy()) continue;
            expectedAll.insert(b);
            if (auto* box = dynamic_cast<Box*>(b)) expectedBoxes.insert(box);
        }
        ASSERT_EQ(AsSet(all), expectedAll) << "step " << step;
        ASSERT_EQ(all.size(), expectedAll.size()) << "no duplicates";
        ASSERT_EQ(AsSet(boxes), expectedBoxes) << "step " << step;
    }
}

}  // namespace
