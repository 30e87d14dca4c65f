/*
 * Pins down how event channels treat their listeners: the order of calls, nested raises, listeners
 * that come or go during a raise, and allocations. Subscribe returns a handle that owns the
 * listener, so each test keeps its handles for as long as the listeners should hear; dropping,
 * resetting or overwriting one ends its listener. The channels in EventManager are static and
 * shared, and ResetClassState empties them. Tests about a channel's own bookkeeping use a local
 * Event instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "engine/base/ClassState.h"
#include "engine/events/Event.h"
#include "engine/events/Subscription.h"
#include "support/AllocationCounter.h"
#include "support/WorldTest.h"

namespace {

using Channels = WorldTest;

TEST_F(Channels, ListenersRunInSubscriptionOrderBeforeTheRaiseReturns) {
    std::vector<std::pair<char, int>> calls;
    const engine::Subscription a =
        EventManager::OnConveyorUpgrade.Subscribe([&calls](int level) { calls.emplace_back('a', level); });
    const engine::Subscription b =
        EventManager::OnConveyorUpgrade.Subscribe([&calls](int level) { calls.emplace_back('b', level); });
    EventManager::OnConveyorUpgrade.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 3}, {'b', 3}}));
}

TEST_F(Channels, NestedRaisesFinishBeforeTheOuterListenersContinue) {
    std::vector<std::string> calls;
    const engine::Subscription level =
        EventManager::OnLevelUpgrade.Subscribe([&calls](UpgradeButtonType type) {
            calls.push_back("level");
            // Raised from inside a listener, so "rail" runs before this call returns and before
            // the outer raise reaches "level2".
            if (type == UpgradeButtonType::CONVEYOR) EventManager::OnConveyorUpgrade.Raise(1);
        });
    const engine::Subscription level2 =
        EventManager::OnLevelUpgrade.Subscribe([&calls](UpgradeButtonType) { calls.push_back("level2"); });
    const engine::Subscription rail =
        EventManager::OnConveyorUpgrade.Subscribe([&calls](int) { calls.push_back("rail"); });
    EventManager::OnLevelUpgrade.Raise(UpgradeButtonType::CONVEYOR);
    EXPECT_EQ(calls, (std::vector<std::string>{"level", "rail", "level2"}));
}

TEST_F(Channels, ListenerAddedDuringARaiseHearsTheNextOne) {
    engine::Event<int> channel;
    std::vector<int> heard;
    // Kept outside the listener, since a handle local to it would end the new subscription as soon
    // as the listener returned.
    engine::Subscription late;
    const engine::Subscription early = channel.Subscribe([&](int v) {
        heard.push_back(v);
        // Only the value 1 subscribes and raises again; without this guard the nested raise would
        // recurse without end.
        if (v != 1) return;
        late = channel.Subscribe([&heard](int w) { heard.push_back(100 + w); });
        channel.Raise(3);  // nested in the raise it subscribed in, and after it: heard too
    });
    // The outer raise gives 1 to the early listener alone, as the late one joined after it began.
    // The nested raise reaches both and logs 3 and 103; the next raise logs 2 and 102.
    channel.Raise(1);
    channel.Raise(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 3, 103, 2, 102}));
}

TEST_F(Channels, RaisingWithoutListenersIsHarmlessAndResetEmptiesEveryChannel) {
    EventManager::UpdatePrice.Raise(UpgradeButtonType::INCOME, 5.0f);
    int calls = 0;
    const engine::Subscription price =
        EventManager::UpdatePrice.Subscribe([&calls](UpgradeButtonType, float) { ++calls; });
    const engine::Subscription click =
        EventManager::OnUpgradeClick.Subscribe([&calls](UpgradeButtonType) { ++calls; });
    // Both handles are still held here, so it is the reset, not their end, that silences the
    // listeners.
    engine::ResetClassState();
    EventManager::UpdatePrice.Raise(UpgradeButtonType::INCOME, 5.0f);
    EventManager::OnUpgradeClick.Raise(UpgradeButtonType::MERGE);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(EventManager::UpdatePrice.listenerCount(), 0u);
}

// A component that listens for as long as it lives, as the game's components do.
class Hearer : public engine::Component {
  public:
    // Shared by all instances, so the test sets it to 0 before the raise it measures.
    static inline int heard = 0;
    bool endInOnDestroy = false;

  protected:
    void Awake() override {
        subscription_ = EventManager::OnConveyorUpgrade.Subscribe([](int) { ++heard; });
    }
    void OnDestroy() override {
        // Ends the listener early, while the component is being destroyed. Without it the listener
        // ends when the handle is destroyed as a member, so both ways get tested.
        if (endInOnDestroy) subscription_.Reset();
    }

  private:
    engine::Subscription subscription_;
};

TEST_F(Channels, ADestroyedListenerIsNeverCalledAgain) {
    struct Case {
        const char* name;
        bool destroyTheObject;  // else the component alone
        bool endInOnDestroy;
    };
    const Case cases[] = {{"object", true, false}, {"component", false, false}, {"OnDestroy", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hearer& survivor = scene().CreateGameObject("survivor").AddComponent<Hearer>();
        Hearer& doomed = scene().CreateGameObject("doomed").AddComponent<Hearer>();
        doomed.endInOnDestroy = c.endInOnDestroy;
        ASSERT_EQ(EventManager::OnConveyorUpgrade.listenerCount(), 2u);
        if (c.destroyTheObject) {
            scene().Destroy(doomed.gameObject());
        } else {
            scene().Destroy(doomed);
        }
        // The frame carries out the pending destruction, so the listener count is checked only
        // after it.
        Frame();
        EXPECT_EQ(EventManager::OnConveyorUpgrade.listenerCount(), 1u);
        Hearer::heard = 0;
        EventManager::OnConveyorUpgrade.Raise(2);
        EXPECT_EQ(Hearer::heard, 1);
        // The channel is shared by the cases: a survivor left over would break the next case's
        // expected count of 2.
        scene().Destroy(survivor.gameObject());
        Frame();
        EXPECT_EQ(EventManager::OnConveyorUpgrade.listenerCount(), 0u);
    }
}

TEST_F(Channels, AListenerEndedDuringARaiseIsSkippedAndTheOthersKeepTheirOrder) {
    engine::Event<int> channel;
    std::vector<std::string> calls;
    engine::Subscription first, second, third;
    first = channel.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        // The second listener has not been reached yet in this raise, so it is skipped at once and
        // "second1" is missing from the log.
        if (v == 1) second.Reset();  // a later one, in this very raise
        if (v == 2) first.Reset();   // itself, while it runs
    });
    second = channel.Subscribe([&](int v) { calls.push_back("second" + std::to_string(v)); });
    third = channel.Subscribe([&](int v) {
        calls.push_back("third" + std::to_string(v));
        // The first listener has just ended itself, so the nested raise reaches only this one,
        // which logs "third3". Raising only on 2 keeps it from recursing.
        if (v == 2) channel.Raise(3);  // a nested raise sees the ends made so far
    });
    channel.Raise(1);
    EXPECT_EQ(channel.listenerCount(), 2u);
    channel.Raise(2);
    EXPECT_EQ(channel.listenerCount(), 1u);
    channel.Raise(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third1", "first2", "third2", "third3", "third4"}));
}

TEST_F(Channels, AHandleOutlivesItsChannelAndAResetOfTheChannels) {
    engine::Subscription outliving;
    {
        engine::Event<int> channel;
        outliving = channel.Subscribe([](int) {});
    }
    outliving.Reset();  // its channel is gone: nothing to end

    int calls = 0;
    // Adds 100 where the later listener adds 1, so the total tells what went wrong: 101 if the
    // cleared listener still ran, 0 if its handle ended the later one.
    engine::Subscription cleared = EventManager::OnConveyorUpgrade.Subscribe([&calls](int) { calls += 100; });
    engine::ResetClassState();
    const engine::Subscription later = EventManager::OnConveyorUpgrade.Subscribe([&calls](int) { ++calls; });
    cleared.Reset();  // must not end the listener that came after the reset
    EventManager::OnConveyorUpgrade.Raise(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(Channels, AMovedHandleKeepsItsListenerAndAnOverwrittenOneEndsIts) {
    engine::Event<int> channel;
    std::vector<char> calls;
    engine::Subscription a = channel.Subscribe([&calls](int) { calls.push_back('a'); });
    engine::Subscription moved = std::move(a);
    // The moved-from handle is empty and can be used again; filling it leaves 'a' alone, which now
    // belongs to the other handle.
    a = channel.Subscribe([&calls](int) { calls.push_back('b'); });
    a = channel.Subscribe([&calls](int) { calls.push_back('c'); });  // 'b' ends here
    channel.Raise(0);
    EXPECT_EQ(calls, (std::vector<char>{'a', 'c'}));
    EXPECT_EQ(channel.listenerCount(), 2u);
}

TEST_F(Channels, AWarmRaiseAllocatesNothingAlsoWhenAListenerEndsDuringIt) {
    engine::Event<int> channel;
    int sum = 0;
    std::vector<engine::Subscription> subscriptions;
    for (int i = 0; i < 8; ++i) subscriptions.push_back(channel.Subscribe([&sum](int v) { sum += v; }));
    const engine::Subscription ender = channel.Subscribe([&subscriptions](int v) {
        // Subscribed last, so the listener it ends has already run in that raise. In the later
        // raises the handle is already ended, and resetting it again does nothing.
        if (v == 1) subscriptions.back().Reset();
    });
    // An uncounted first raise warms the channel up; it passes 0, so it adds nothing to the sum
    // and ends no listener.
    channel.Raise(0);
    AllocationCounter allocations;
    for (int i = 0; i < 4; ++i) channel.Raise(1);  // the first ends a listener and compacts
    subscriptions.pop_back();
    EXPECT_EQ(allocations.count(), 0u);
    // The first counted raise still reaches all 8 adders, the other three reach 7 each: 8 + 21 =
    // 29.
    EXPECT_EQ(sum, 8 + 3 * 7);
}

// Listeners that come and go, as pooled objects' do, within the room the channel reserved.
TEST_F(Channels, ListenersWithinTheReservedRoomAllocateNothing) {
    constexpr int kRoom = 64;
    engine::Event<int> channel;
    channel.Reserve(kRoom);
    std::vector<engine::Subscription> subscriptions;
    // The test's own list needs its room in advance too, or its growth would be counted as the
    // channel's.
    subscriptions.reserve(kRoom);
    int heard = 0;
    AllocationCounter allocations;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kRoom; ++i)
            subscriptions.push_back(channel.Subscribe([&heard](int) { ++heard; }));
        channel.Raise(round);
        // Erasing moves the handles behind it forward by one, so this also checks that listeners
        // survive having their handles moved.
        subscriptions.erase(subscriptions.begin() + kRoom / 2);  // one from the middle
        channel.Raise(round);
        // Ends the remaining 63 listeners, so the next round's 64 fit the reserved room again.
        subscriptions.clear();
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Each round has one raise with 64 listeners and one with 63, which makes 127, and 381 over
    // three rounds.
    EXPECT_EQ(heard, 3 * (kRoom + kRoom - 1));
    EXPECT_EQ(channel.listenerCount(), 0u);
}

}  // namespace
