/*
 * Runs PoolManager through its static take and return calls in a scene made for each test.
 * Configure has to come first, since it creates the manager and gives it its pools; the tests then
 * take pieces, return them and read counters that the pool hooks raise. Destroyed objects only go
 * away when Frame() runs, so tests about lifetime hold weak handles and step a frame before
 * looking at them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Background.h"
#include "core/PoolManager.h"
#include "core/PoolObject.h"
#include "engine/base/Log.h"
#include "support/WorldTest.h"

namespace {
using engine::LogLevel;

// A pooled piece that counts its hooks.
class Piece : public engine::Component, public IPoolObj {
  public:
    // The template overwrites this default. A return finds its pool through Tag(), so it must
    // equal the tag of the pool that made the piece.
    PoolTag poolTag = PoolTag::Resource;
    int takes = 0;
    int returns = 0;
    PoolTag Tag() const override { return poolTag; }
    engine::GameObject& GetSceneObject() override { return gameObject(); }
    void OnReturnedToPool() override { ++returns; }
    void OnTakeFromPool() override { ++takes; }
};

// The lambda copies the tag, because the template runs it long after this function has returned.
engine::ObjectTemplate PieceTemplate(PoolTag tag) {
    return {"piece", [tag](engine::GameObject& o) { o.AddComponent<Piece>().poolTag = tag; }};
}

class Pools : public WorldTest {
  protected:
    // The pool list is filled while the build scope is still open; keep the assignment inside it,
    // so the manager has its settings when the scope closes.
    void Configure(std::vector<PoolSetting> settings) {
        engine::Scene::BuildScope scope(scene());
        auto& manager = scene().CreateGameObject("pools").AddComponent<PoolManager>();
        manager._pools = std::move(settings);
    }
    // Gives null both when the pool hands out nothing and when the object is not a Piece, so one
    // null check in a test covers the two cases.
    static Piece* Take(PoolTag tag) { return dynamic_cast<Piece*>(PoolManager::TakeFromPool(tag)); }
};

TEST_F(Pools, FirstTakeCreatesFarBelowAndLaterTakesReuseTheReturnedObject) {
    Configure({{PoolTag::Resource, PieceTemplate(PoolTag::Resource), 4, 10}});
    Piece* piece = Take(PoolTag::Resource);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->transform().position(), (engine::Vector3{0, -999, 0}));
    EXPECT_EQ(piece->transform().parent(), nullptr);
    EXPECT_TRUE(piece->gameObject().activeSelf());
    EXPECT_EQ(piece->takes, 1);

    PoolManager::ReturnedToPool(piece);
    EXPECT_FALSE(piece->gameObject().activeSelf());
    EXPECT_EQ(piece->returns, 1);
    // The same pointer shows reuse: the count of takes goes to 2 on the one piece, where a new
    // piece would start again at 1.
    EXPECT_EQ(Take(PoolTag::Resource), piece);
    EXPECT_TRUE(piece->gameObject().activeSelf());
    EXPECT_EQ(piece->takes, 2);
}

TEST_F(Pools, LastReturnedIsTakenFirst) {
    Configure({{PoolTag::Rail, PieceTemplate(PoolTag::Rail), 0, 10}});
    Piece* a = Take(PoolTag::Rail);
    Piece* b = Take(PoolTag::Rail);
    PoolManager::ReturnedToPool(a);
    PoolManager::ReturnedToPool(b);
    EXPECT_EQ(Take(PoolTag::Rail), b);
    EXPECT_EQ(Take(PoolTag::Rail), a);
}

// Made ahead into the store (no more than it keeps), inactive, and handed out before anything new is made.
TEST_F(Pools, APrewarmedPoolHandsOutWhatItMadeAhead) {
    // Five are asked for ahead but the pool keeps at most three, so three are made.
    Configure({{PoolTag::Dirt, PieceTemplate(PoolTag::Dirt), 2, 3, 5}});
    EXPECT_EQ(PoolManager::Instance().InactiveCount(PoolTag::Dirt), 3u);
    std::vector<Piece*> taken;
    for (int i = 0; i < 3; ++i) {
        Piece* piece = Take(PoolTag::Dirt);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->returns, 1) << "it went through the store";
        EXPECT_TRUE(piece->gameObject().activeSelf());
        taken.push_back(piece);
    }
    EXPECT_EQ(PoolManager::Instance().InactiveCount(PoolTag::Dirt), 0u);
    EXPECT_EQ(Take(PoolTag::Dirt)->returns, 0) << "the store is empty: a new one";
}

TEST_F(Pools, ReturnsPastMaxSizeAreDeactivatedNotifiedAndDestroyed) {
    // The store keeps two, so of four returns the first two stay and the last two are discarded.
    Configure({{PoolTag::Dirt, PieceTemplate(PoolTag::Dirt), 1, 2}});
    std::vector<Piece*> pieces;
    std::vector<std::weak_ptr<engine::Component>> lives;
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(Take(PoolTag::Dirt));
        lives.push_back(pieces.back()->weak_from_this());
    }
    for (Piece* p : pieces) PoolManager::ReturnedToPool(p);
    EXPECT_EQ(PoolManager::Instance().InactiveCount(PoolTag::Dirt), 2u);
    // Destruction waits for the frame, so the raw pointers can still be read here; after Frame()
    // only the weak handles are asked.
    for (Piece* p : pieces) {
        EXPECT_FALSE(p->gameObject().activeSelf());
        EXPECT_EQ(p->returns, 1);
    }
    Frame();
    EXPECT_FALSE(lives[0].expired());
    EXPECT_FALSE(lives[1].expired());
    EXPECT_TRUE(lives[2].expired());
    EXPECT_TRUE(lives[3].expired());
}

TEST_F(Pools, UnknownKindsAreReportedByName) {
    Configure({{PoolTag::Resource, PieceTemplate(PoolTag::Resource), 0, 5}});
    engine::LogCapture log;
    EXPECT_EQ(PoolManager::TakeFromPool(PoolTag::Rail), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PoolObject, take, not have tag:Rail!"));

    // This piece never came from a pool, and no pool has its tag, so the return must stop before
    // it deactivates the piece or calls its hook.
    auto& stray = scene().CreateGameObject("stray").AddComponent<Piece>();
    stray.poolTag = PoolTag::Bucket;
    PoolManager::ReturnedToPool(&stray);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PoolObject, returned, not have tag:Bucket!"));
    EXPECT_TRUE(stray.gameObject().activeSelf()) << "left active and untouched";
    EXPECT_EQ(stray.returns, 0);
}

TEST_F(Pools, DiscardingAnObjectThatIsAlreadyGoneWarns) {
    Configure({{PoolTag::Coal, PieceTemplate(PoolTag::Coal), 0, 1}});
    Piece* kept = Take(PoolTag::Coal);
    Piece* extra = Take(PoolTag::Coal);
    PoolManager::ReturnedToPool(kept);
    // A discard needs the object alive; destroy it first and flush, then return a stale handle's twin.
    PoolSetting setting{PoolTag::Coal, PieceTemplate(PoolTag::Coal), 0, 1};
    // The weak handle is taken while the piece lives. After the frame the raw pointer is still not
    // null, so only the expired handle can tell that the object is gone.
    PooledItem stale{extra, extra->weak_from_this()};
    scene().Destroy(extra->gameObject());
    Frame();
    engine::LogCapture log;
    setting.OnDestroyPoolObject(stale);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Pool Coal destroy null obj!"));
}

TEST_F(Pools, AnObjectDestroyedWhileStoredIsNeverHandedOutAgain) {
    Configure({{PoolTag::Resource2, PieceTemplate(PoolTag::Resource2), 0, 5}});
    Piece* piece = Take(PoolTag::Resource2);
    auto life = piece->weak_from_this();
    PoolManager::ReturnedToPool(piece);
    scene().Destroy(piece->gameObject());
    Frame();
    ASSERT_TRUE(life.expired());
    // Comparing this with the old pointer would prove nothing, since a new object may get the same
    // address; the expired handle above already shows the old one is dead.
    Piece* fresh = Take(PoolTag::Resource2);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->gameObject().activeSelf());
}

TEST_F(Pools, BackgroundAndPlainObjectsFollowTakeAndReturn) {
    Configure({
        {PoolTag::Background1,
         {"back", [](engine::GameObject& o) { o.AddComponent<Background>().poolTag = PoolTag::Background1; }},
         0,
         3},
        {PoolTag::Foreground1,
         {"front",
          [](engine::GameObject& o) { o.AddComponent<PoolObject>().poolTag = PoolTag::Foreground1; }},
         0,
         3},
    });
    for (PoolTag tag : {PoolTag::Background1, PoolTag::Foreground1}) {
        IPoolObj* obj = PoolManager::TakeFromPool(tag);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->Tag(), tag);
        // Two rounds show that a reused object goes through the cycle as a new one does, with the
        // same pointer coming back each time.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(obj->GetSceneObject().activeSelf());
            PoolManager::ReturnedToPool(obj);
            EXPECT_FALSE(obj->GetSceneObject().activeSelf());
            EXPECT_EQ(PoolManager::TakeFromPool(tag), obj);
        }
    }
}

}  // namespace
