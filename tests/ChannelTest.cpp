#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/EventManager.h"
#include "engine/ClassState.h"
#include "engine/Event.h"
#include "support/WorldTest.h"

namespace {

using Channels = WorldTest;

TEST_F(Channels, ListenersRunInSubscriptionOrderBeforeTheRaiseReturns) {
    std::vector<std::pair<char, int>> calls;
    EventManager::OnConveyorUpgrade.Subscribe([&calls](int level) { calls.emplace_back('a', level); });
    EventManager::OnConveyorUpgrade.Subscribe([&calls](int level) { calls.emplace_back('b', level); });
    EventManager::OnConveyorUpgrade.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'a', 3}, {'b', 3}}));
}

TEST_F(Channels, NestedRaisesFinishBeforeTheOuterListenersContinue) {
    std::vector<std::string> calls;
    EventManager::OnLevelUpgrade.Subscribe([&calls](UpgradeButtonType type) {
        calls.push_back("level");
        if (type == UpgradeButtonType::CONVEYOR) EventManager::OnConveyorUpgrade.Raise(1);
    });
    EventManager::OnLevelUpgrade.Subscribe([&calls](UpgradeButtonType) { calls.push_back("level2"); });
    EventManager::OnConveyorUpgrade.Subscribe([&calls](int) { calls.push_back("rail"); });
    EventManager::OnLevelUpgrade.Raise(UpgradeButtonType::CONVEYOR);
    EXPECT_EQ(calls, (std::vector<std::string>{"level", "rail", "level2"}));
}

TEST_F(Channels, ListenerAddedDuringARaiseHearsTheNextOne) {
    engine::Event<int> channel;
    std::vector<int> heard;
    channel.Subscribe([&](int v) {
        heard.push_back(v);
        if (v == 1) channel.Subscribe([&heard](int w) { heard.push_back(100 + w); });
    });
    channel.Raise(1);
    channel.Raise(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 102}));
}

TEST_F(Channels, RaisingWithoutListenersIsHarmlessAndResetEmptiesEveryChannel) {
    EventManager::UpdatePrice.Raise(UpgradeButtonType::INCOME, 5.0f);
    int calls = 0;
    EventManager::UpdatePrice.Subscribe([&calls](UpgradeButtonType, float) { ++calls; });
    EventManager::OnUpgradeClick.Subscribe([&calls](UpgradeButtonType) { ++calls; });
    engine::ResetClassState();
    EventManager::UpdatePrice.Raise(UpgradeButtonType::INCOME, 5.0f);
    EventManager::OnUpgradeClick.Raise(UpgradeButtonType::MERGE);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(EventManager::UpdatePrice.listenerCount(), 0u);
}

}  // namespace
