/*
 * Checks that a digest of the running game reacts to tiny changes of state and that computing it
 * leaves the game alone. The fixture plays a real game for 1200 frames; the main test then takes a
 * baseline hash and applies a table of changes one at a time, hashing after each change and again
 * after its undoing. The baseline stays valid because no frame runs once it is taken. A second
 * test needs no scene: it feeds floats straight into the hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "economy/LevelData.h"
#include "economy/MoneyHandler.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "mine/MineCell.h"
#include "mine/MineCellsHandler.h"
#include "mine/MineResourcesHandler.h"
#include "mine/Resource.h"
#include "miners/Miner.h"
#include "progress/LevelBalanceManager.h"
#include "scene/GameScene.h"
#include "scene/StateHash.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"
#include "transport/Conveyor.h"
#include "transport/Minecart.h"

namespace {

// One small change to a game; it returns the change's undoing.
struct Tampering {
    std::string name;
    // Works on the live objects and returns a closure that may refer into them, so the undoing has
    // to run while those objects still exist.
    std::function<std::function<void()>(GameSceneObjects&, engine::Scene&)> apply;
};

float NextUp(float value) {
    // 1.0f becomes about 1.00000012f, the very next float, so a hash that rounded its input would
    // miss the step.
    return std::nextafter(value, INFINITY);
}

// Moves an object by the least a float can move, along x of its own place.
std::function<void()> NudgeX(engine::Transform& transform) {
    const engine::Vector3 was = transform.localPosition();
    transform.SetLocalPosition({NextUp(was.x), was.y, was.z});
    return [&transform, was] { transform.SetLocalPosition(was); };
}

// Adds one to a number; the undoing takes it off.
template <class T>
std::function<void()> AddOne(T& value) {
    // Undone by subtraction, which gives back the same bits for whole numbers; a large float could
    // swallow the 1 and show no change.
    value += 1;
    return [&value] { value -= 1; };
}

class StateHashTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Set before the scene is built, so that the game starts from this test's own folder and
        // not from a save elsewhere.
        engine::Application::SetPersistentDataPath(data_.path().string());
        objects_ = BuildGameScene(scene());
        // Long enough for the first miner to break cells and throw pieces that lie loose on the floor.
        for (int i = 0; i < 20 * 60; ++i) Frame();
    }
    TempDir data_;
    engine::LogCapture quiet_;  // the start-up prints the balance tables
    GameSceneObjects objects_;
};

TEST_F(StateHashTest, EachPartOfTheGameChangesTheHashAndReadingChangesNothing) {
    // The front() and back() calls on these lists need an element, so the test stops here if play
    // left none.
    ASSERT_FALSE(objects_.mine.resources->resources.empty()) << "no loose piece to tamper with";
    ASSERT_FALSE(objects_.mine.cells->currentFloorCells.empty());
    const std::uint64_t before = StateHash::Of(scene(), objects_);
    EXPECT_EQ(StateHash::Of(scene(), objects_), before) << "hashing twice gave two values";

    const std::vector<Tampering> tamperings = {
        {"money", [](GameSceneObjects& o, engine::Scene&) { return AddOne(o.wallet->currentMoney); }},
        {"an upgrade level",
         [](GameSceneObjects& o, engine::Scene&) {
             return AddOne(o.progress->currentLevelData->trolleyLevel);
         }},
        {"the depth by one bit",
         [](GameSceneObjects& o, engine::Scene&) -> std::function<void()> {
             float& y = o.progress->currentLevelData->currentY;
             const float was = y;
             y = NextUp(y);
             return [&y, was] { y = was; };
         }},
        {"a loose piece's place by one bit",
         [](GameSceneObjects& o, engine::Scene&) {
             return NudgeX(o.mine.resources->resources.back()->transform());
         }},
        {"a loose piece's waiting",
         [](GameSceneObjects& o, engine::Scene&) -> std::function<void()> {
             Resource& piece = *o.mine.resources->resources.front();
             piece.isWaiting = !piece.isWaiting;
             return [&piece] { piece.isWaiting = !piece.isWaiting; };
         }},
        {"a floor cell's hit points",
         [](GameSceneObjects& o, engine::Scene&) {
             return AddOne(o.mine.cells->currentFloorCells.back()->HP);
         }},
        {"a waiting cell's place by one bit",
         [](GameSceneObjects& o, engine::Scene&) { return NudgeX(o.mine.cells->cells.back()->transform()); }},
        {"a miner's place by one bit",
         [](GameSceneObjects&, engine::Scene& s) {
             return NudgeX(s.ActiveComponents<Miner>().front()->transform());
         }},
        {"the minecart's load",
         [](GameSceneObjects& o, engine::Scene&) { return AddOne(o.transport.minecart->currentSize); }},
        {"the pieces paid",
         [](GameSceneObjects& o, engine::Scene&) { return AddOne(o.conveyor->paidCount); }},
    };
    for (const Tampering& tampering : tamperings) {
        // Each change starts from the baseline, since the one before was undone; the second check
        // also catches an undoing that failed, which would spoil the rows after it.
        const std::function<void()> undo = tampering.apply(objects_, scene());
        EXPECT_NE(StateHash::Of(scene(), objects_), before) << tampering.name << " changed, the hash did not";
        undo();
        EXPECT_EQ(StateHash::Of(scene(), objects_), before) << tampering.name << " undone, the hash differs";
    }
}

TEST(StateHashBytes, OrderAndEveryBitCount) {
    const auto of = [](std::initializer_list<float> values) {
        StateHash hash;
        for (const float v : values) hash.Add(v);
        return hash.value();
    };
    EXPECT_NE(of({1.0f, 2.0f}), of({2.0f, 1.0f}));
    // The two zeros compare equal, yet their bits are 0x00000000 and 0x80000000: the hash must
    // take the bits, not the value.
    EXPECT_NE(of({0.0f}), of({-0.0f}));
    EXPECT_NE(of({1.0f}), of({NextUp(1.0f)}));
    // FNV-1a of no bytes is its offset basis: a digest anyone can recompute.
    EXPECT_EQ(StateHash().value(), 0xcbf29ce484222325ull);
}

}  // namespace
