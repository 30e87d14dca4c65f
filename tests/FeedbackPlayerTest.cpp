// The floating text of a feedback player rises, fades and expires; plays overlap up to a limit.
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/FeedbackPlayer.h"
#include "support/WorldTest.h"

namespace {

using engine::FeedbackPlayer;

class FeedbackPlayerTest : public WorldTest {
  protected:
    FeedbackPlayer& MakePlayer() {
        auto& object = scene().CreateGameObject("Feedback");
        object.transform().SetPosition({1, 2, 3});
        auto& p = object.AddComponent<FeedbackPlayer>();
        p.floatingText.duration = 1;
        p.floatingText.direction = {0, 2, 0};
        return p;
    }
    static int LiveCount(const FeedbackPlayer& p) {
        int n = 0;
        for (const auto& t : p.texts()) n += t.live ? 1 : 0;
        return n;
    }
};

TEST_F(FeedbackPlayerTest, TheTextRisesFadesAndExpires) {
    FeedbackPlayer& player = MakePlayer();
    Frame();
    player.floatingText.SetText("+1.5$");
    player.PlayFeedbacks();
    const auto& text = player.texts()[0];
    ASSERT_TRUE(text.live);
    EXPECT_EQ(text.text, "+1.5$");
    const float start = scene().time().time();
    const auto begin = player.Sample(text, start);
    const auto middle = player.Sample(text, start + 0.5f);
    const auto end = player.Sample(text, start + 1);
    EXPECT_EQ(begin.position, (engine::Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(begin.alpha, 1);
    EXPECT_GT(middle.position.y, 2);
    EXPECT_NEAR(end.position.y, 4, 1e-5f);
    EXPECT_FLOAT_EQ(end.alpha, 0);
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(LiveCount(player), 0);
}

TEST_F(FeedbackPlayerTest, ChangingTheEffectAfterAPlayLeavesThatTextAlone) {
    FeedbackPlayer& player = MakePlayer();
    player.floatingText.direction.x = 1.5f;
    player.PlayFeedbacks();
    player.floatingText.direction.x = -1.5f;
    player.floatingText.SetText("later");
    EXPECT_EQ(player.texts()[0].direction.x, 1.5f);
    EXPECT_EQ(player.texts()[0].text, "+1");
}

TEST_F(FeedbackPlayerTest, MorePlaysThanRoomReuseTheOldest) {
    FeedbackPlayer& player = MakePlayer();
    for (int i = 0; i < FeedbackPlayer::kMaxTexts + 1; ++i) {
        player.floatingText.text.assign(1, static_cast<char>('0' + i));  // one digit: kMaxTexts < 10
        player.PlayFeedbacks();
        Frame();
    }
    EXPECT_EQ(LiveCount(player), FeedbackPlayer::kMaxTexts);
    for (const auto& t : player.texts()) EXPECT_NE(t.text, "0");  // the first one made room
}

TEST_F(FeedbackPlayerTest, RandomDriftStaysInItsRange) {
    FeedbackPlayer& player = MakePlayer();
    player.floatingText.randomDriftX = 1.5f;
    float lowest = 10, highest = -10;
    for (int i = 0; i < 200; ++i) {
        player.PlayFeedbacks();
        const float x = player.texts()[static_cast<std::size_t>(i % FeedbackPlayer::kMaxTexts)].direction.x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
        Frame();
    }
    EXPECT_GE(lowest, -1.5f);
    EXPECT_LE(highest, 1.5f);
    EXPECT_LT(lowest, -1);  // and it does drift both ways
    EXPECT_GT(highest, 1);
}

TEST_F(FeedbackPlayerTest, PlaysCloseTogetherAddIntoOneRisingSum) {
    struct Case {
        const char* name;
        float secondPlayAfter;  // seconds after the first play
        int texts;
        const char* newest;
    };
    // Merging within 0.3 s of the last play, in the first 0.6 s of a 1 s rise.
    for (const Case& c : {Case{"soon after", 0.2f, 1, "sum 5"}, Case{"after the gap", 0.4f, 2, "sum 2"}}) {
        SCOPED_TRACE(c.name);
        FeedbackPlayer& player = MakePlayer();
        player.floatingText.mergeWithin = 0.3f;
        player.floatingText.writeSum = [](std::string& text, float sum) {
            text.assign("sum " + std::to_string(static_cast<int>(sum)));
        };
        player.floatingText.value = 3;
        player.floatingText.SetText("sum 3");
        player.PlayFeedbacks();
        Frame(c.secondPlayAfter);
        player.floatingText.value = 2;
        player.floatingText.SetText("sum 2");
        player.PlayFeedbacks();
        EXPECT_EQ(LiveCount(player), c.texts);
        EXPECT_EQ(player.playCount(), 2);
        const FeedbackPlayer::LiveText* newest = nullptr;
        for (const auto& t : player.texts()) {
            if (t.live && (newest == nullptr || t.startTime > newest->startTime)) newest = &t;
        }
        EXPECT_EQ(newest->text, c.newest);
        scene().Destroy(player.gameObject());
        scene().FlushDestroyed();
    }
}

TEST_F(FeedbackPlayerTest, ASumStopsTakingPlaysLateInItsRise) {
    FeedbackPlayer& player = MakePlayer();
    player.floatingText.mergeWithin = 0.3f;
    player.floatingText.writeSum = [](std::string& text, float) { text.assign("merged"); };
    player.PlayFeedbacks();
    // A steady run of plays 0.25 s apart: each is soon enough after the last, but the first text is read
    // by 0.6 s and a new one takes the rest.
    for (int i = 0; i < 3; ++i) {
        Frame(0.25f);
        player.PlayFeedbacks();
    }
    EXPECT_EQ(LiveCount(player), 2);
    EXPECT_EQ(player.playCount(), 4);
}

// Every cell has a player: the idle ones neither update nor are listed for drawing; a played one is both
// until its text is gone, or until it is deactivated.
TEST_F(FeedbackPlayerTest, OnlyPlayersWithATextInTheAirCostAFrame) {
    for (int i = 0; i < 1000; ++i) MakePlayer();
    FeedbackPlayer& played = MakePlayer();
    FeedbackPlayer& hidden = MakePlayer();
    Frame();
    EXPECT_EQ(scene().updatingCount(), 0u);
    EXPECT_TRUE(scene().showingFeedback().empty());
    played.PlayFeedbacks();
    hidden.PlayFeedbacks();
    EXPECT_EQ(scene().showingFeedback(), (std::vector<FeedbackPlayer*>{&played, &hidden}));
    Frame();
    EXPECT_EQ(scene().updatingCount(), 2u);
    hidden.gameObject().SetActive(false);
    EXPECT_EQ(scene().showingFeedback(), std::vector<FeedbackPlayer*>{&played});
    for (int i = 0; i < 61; ++i) Frame();
    EXPECT_EQ(LiveCount(played), 0);
    EXPECT_TRUE(scene().showingFeedback().empty());
    EXPECT_EQ(scene().updatingCount(), 0u);
    played.PlayFeedbacks();  // and it plays again as the first time
    Frame();
    EXPECT_EQ(LiveCount(played), 1);
    EXPECT_EQ(scene().updatingCount(), 1u);
}

}  // namespace
