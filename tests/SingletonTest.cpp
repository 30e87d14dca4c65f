/*
 * Checks how a component type keeps one registered instance per scene and hands it out through
 * Instance(). Registry counts its own hooks, and the tests compare those counts, the returned
 * addresses and the objects left in the scene. Removal takes effect when a frame ends, so the
 * place of Frame() decides what a check sees. The last test has no fixture: it builds its own
 * scenes, makes one current with CurrentScope and resets the class state by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Singleton.h"
#include "engine/base/ClassState.h"
#include "support/PrintedName.h"
#include "support/WorldTest.h"

namespace {

// Counts its hooks; one per test class keeps the class-level registration apart.
class Registry : public Singleton<Registry> {
  public:
    // The counts belong to the object, so a newly created instance starts from zero and a 1 proves
    // its own hook ran.
    int initializations = 0;
    int destructions = 0;
    void InitializationSingleton() override { ++initializations; }
    void DestroySingleton() override { ++destructions; }
};

class Reader : public engine::Component {
  public:
    Registry* seen = nullptr;

  protected:
    void Awake() override { seen = &Registry::Instance(); }
};

struct Marker : engine::Component {};

using Singletons = WorldTest;

TEST_F(Singletons, AccessorCreatesANamedObjectWhenNoneExists) {
    Registry& r = Registry::Instance();
    EXPECT_EQ(r.gameObject().name(), "Singleton:Registry");
    EXPECT_EQ(r.initializations, 1);
    EXPECT_EQ(&Registry::Instance(), &r);
    Frame();
    EXPECT_EQ(r.initializations, 1) << "its own creation step found itself registered";
    EXPECT_EQ(scene().FindObjectsOfType<Registry>().size(), 1u);
}

TEST_F(Singletons, AccessorReadBeforeTheCreationStepRegistersTheSceneComponentOnce) {
    Reader* reader = nullptr;
    Registry* placed = nullptr;
    {
        // Both components exist before either wakes, so the reader's Awake can find the placed
        // registry although that one has not registered itself yet.
        engine::Scene::BuildScope scope(scene());
        reader = &scene().CreateGameObject("reader").AddComponent<Reader>();  // wakes first
        placed = &scene().CreateGameObject("registry").AddComponent<Registry>();
    }
    EXPECT_EQ(reader->seen, placed);
    EXPECT_EQ(placed->initializations, 1);
    // Keeping this name, not "Singleton:Registry", shows that the accessor adopted the placed
    // component.
    EXPECT_EQ(placed->gameObject().name(), "registry");
}

// Pairs the first instance's flag with the fate of the second's object: true removes the whole
// object, false just the duplicate component.
struct DuplicateCase {
    bool destroyCloneObject;
    bool objectSurvives;
};

// How the test log names the case.
void PrintTo(const DuplicateCase& c, std::ostream* os) {
    *os << (c.destroyCloneObject ? "DestroyCloneObject" : "KeepCloneObject");
}

class DuplicateSingletons : public WorldTest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(DuplicateSingletons, OnlyTheFirstRegisteredRemains) {
    auto& first = scene().CreateGameObject("first").AddComponent<Registry>();
    first._destoroyCloneObj = GetParam().destroyCloneObject;
    auto& secondObject = scene().CreateGameObject("second");
    secondObject.AddComponent<Marker>();
    auto& second = secondObject.AddComponent<Registry>();
    second._destoroyCloneObj = !GetParam().destroyCloneObject;  // the newcomer's own flag does not count
    // Tells whether the object is gone without touching secondObject, a reference that dangles
    // once the object is destroyed.
    auto secondObjectLife = secondObject.weak_from_this();
    Frame();

    EXPECT_EQ(&Registry::Instance(), &first);
    EXPECT_EQ(first.initializations, 1);
    auto registries = scene().FindObjectsOfType<Registry>();
    ASSERT_EQ(registries.size(), 1u);
    EXPECT_EQ(registries[0], &first);
    EXPECT_EQ(!secondObjectLife.expired(), GetParam().objectSurvives);
    if (GetParam().objectSurvives) {
        EXPECT_NE(secondObject.GetComponent<Marker>(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothFlagValues, DuplicateSingletons,
                         ::testing::Values(DuplicateCase{true, false}, DuplicateCase{false, true}),
                         PrintedName());

TEST_F(Singletons, RegistrationDetachesFromTheParentKeepingTheWorldPosition) {
    auto& parent = scene().CreateGameObject("parent");
    parent.transform().SetPosition({3, 4, 5});
    engine::GameObject* child = nullptr;
    {
        engine::Scene::BuildScope scope(scene());
        child = &scene().CreateGameObject("child", &parent.transform());
        // Local (1, 0, 0) under a parent at (3, 4, 5) is (4, 4, 5) in the world, which must
        // survive losing the parent.
        child->transform().SetLocalPosition({1, 0, 0});
        child->AddComponent<Registry>();
    }
    EXPECT_EQ(child->transform().parent(), nullptr);
    EXPECT_EQ(child->transform().position(), (engine::Vector3{4, 4, 5}));
    EXPECT_TRUE(child->dontDestroyOnLoad());

    auto& other = scene().CreateGameObject("other", &parent.transform());
    Registry::Instance();  // already registered: nothing moves
    auto& kept = other.AddComponent<Marker>();
    EXPECT_EQ(kept.transform().parent(), &parent.transform());
}

TEST_F(Singletons, DestroyedInstanceCountsAsAbsent) {
    Registry& first = Registry::Instance();
    scene().Destroy(first.gameObject());
    EXPECT_EQ(&Registry::Instance(), &first) << "alive until the frame ends";
    Frame();
    // `first` is gone; its hook ran once before it went.
    Registry& second = Registry::Instance();
    // The new instance may reuse the old address, so the check relies on counts instead of
    // comparing pointers.
    EXPECT_EQ(second.initializations, 1);
    EXPECT_EQ(scene().FindObjectsOfType<Registry>().size(), 1u);
}

// Reads the registered instance's hook count when its object goes (OnDestroy runs inside the flush).
struct Watch : engine::Component {
    Registry* target = nullptr;
    // Points outside the object, since the test reads the value after both components are gone.
    int* count = nullptr;
    void OnDestroy() override { *count = target->destructions; }
};

TEST_F(Singletons, DestroyHookRunsOnceForTheRegisteredInstanceOnly) {
    // Starts at -1 so that a watcher that never ran differs from a hook count of 0.
    int destroyed = -1;
    auto& first = scene().CreateGameObject("a").AddComponent<Registry>();
    auto& watch = first.gameObject().AddComponent<Watch>();
    watch.target = &first;
    watch.count = &destroyed;
    scene().CreateGameObject("b").AddComponent<Registry>();
    Frame();  // the duplicate goes, without the hook
    EXPECT_EQ(first.destructions, 0);
    scene().Destroy(first.gameObject());
    Frame();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Registry::HasInstance());
}

TEST_F(Singletons, ResetClassStateForgetsTheRegisteredInstance) {
    Registry::Instance();
    EXPECT_TRUE(Registry::HasInstance());
    // The component stays in the scene; just its registration goes, and HasInstance() does not
    // search the scene for it.
    engine::ResetClassState();
    EXPECT_FALSE(Registry::HasInstance());
}

}  // namespace

namespace {

// Each game reads its own instance, in any order of turns; a game built where another was torn down (its
// registry, perhaps, at the same address) never reads the old game's.
TEST(SingletonGames, EachGameReadsItsOwnInstanceAndANewGameNeverAnOldOnes) {
    engine::ResetClassState();
    auto first = std::make_unique<engine::Scene>(1);
    auto second = std::make_unique<engine::Scene>(2);
    Registry* inFirst = nullptr;
    Registry* inSecond = nullptr;
    {
        // Instance() serves the current scene, so the scope must be open during the call and
        // closed before the other game's turn.
        const engine::Scene::CurrentScope current(*first);
        inFirst = &Registry::Instance();
    }
    {
        const engine::Scene::CurrentScope current(*second);
        inSecond = &Registry::Instance();
    }
    EXPECT_NE(inFirst, inSecond);
    for (int turn = 0; turn < 3; ++turn) {
        // Turns 0 and 2 go to the first game and turn 1 to the second, so coming back to a game is
        // checked too.
        const engine::Scene::CurrentScope current(turn % 2 == 0 ? *first : *second);
        EXPECT_EQ(&Registry::Instance(), turn % 2 == 0 ? inFirst : inSecond);
    }
    for (int game = 0; game < 3; ++game) {
        // The new scene is built before the assignment frees the old one, so a freed address can
        // return in the next round at the earliest.
        first = std::make_unique<engine::Scene>(3 + game);
        const engine::Scene::CurrentScope current(*first);
        EXPECT_FALSE(Registry::HasInstance());
        Registry& fresh = Registry::Instance();
        EXPECT_EQ(fresh.initializations, 1);
        EXPECT_EQ(&fresh.scene(), first.get());
        engine::ResetClassState();  // the game's class-level state emptied: the instance is found anew
        EXPECT_FALSE(Registry::HasInstance());
        EXPECT_EQ(&Registry::Instance(), &fresh) << "the one in the scene is registered again";
    }
    // Both scenes go before the last reset, so whatever their teardown leaves in class-level state
    // is cleared for the next test.
    first.reset();
    second.reset();
    engine::ResetClassState();
}

}  // namespace
