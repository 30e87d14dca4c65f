// The assembled game in a real window: the world's labels at the conveyor's foot never overlap, however
// many payments rise there; a tap shows where it landed and the boost's badge; a fresh game tells the player
// to tap until the first tap.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "economy/MoneyHandler.h"
#include "economy/TapHandler.h"
#include "engine/effects/FeedbackPlayer.h"
#include "engine/platform/Application.h"
#include "engine/ui/TextLabel.h"
#include "mine/MineCell.h"
#include "miners/MinersController.h"
#include "scene/FeedbackScene.h"
#include "scene/GameScene.h"
#include "scene/VisualFeedback.h"
#include "support/AllocationCounter.h"
#include "transport/Conveyor.h"
#include "transport/ConveyorStorage.h"
#include "transport/Minecart.h"
#include "window/WindowFixture.h"

namespace {

// A data folder of the test's own, gone with it.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "digdeep-window-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

class GameWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        engine::Application::SetPersistentDataPath(dataDir_.path.string());
        game_ = BuildGameScene(scene());
        feedback_ = feedback_scene::Build(scene(), game_);
    }
    const GameSceneObjects& game() const { return game_; }
    const feedback_scene::Objects& feedback() const { return feedback_; }

    // Pixels of the box (screen pixels, bottom-left origin) that are near `colour`.
    static int PixelsLike(const Picture& picture, const engine::ui::Rect& box, Picture::Rgb colour) {
        int count = 0;
        for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
            for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                const Picture::Rgb c = picture.atScreen(static_cast<float>(x), static_cast<float>(y));
                if (std::abs(c.r - colour.r) + std::abs(c.g - colour.g) + std::abs(c.b - colour.b) < 90)
                    ++count;
            }
        }
        return count;
    }
    static bool Overlap(const engine::ui::Rect& a, const engine::ui::Rect& b) {
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }

  private:
    ScratchFolder dataDir_;
    GameSceneObjects game_;
    feedback_scene::Objects feedback_;
};

TEST_F(GameWindowTest, LabelsAtTheConveyorsFootNeverOverlapWhilePaymentsRiseThrough) {
    Frames(30);
    // The knot of a deep mine: the cart drives up to the stack's label, and every bucket pays at the desk
    // at once, twice over.
    Minecart& cart = *game().transport.minecart;
    const engine::Vector3 stackLabel = game().conveyor->capacityText->transform().position();
    cart.transform().SetPosition(stackLabel - engine::Vector3{0, 1.2f, 0});
    game().conveyor->capacityText->SetText("81");
    game().conveyor->deskText->SetText("7/24");
    cart.text->SetText("44/60");
    int payers = 0;
    for (engine::FeedbackPlayer* player : scene().ActiveComponents<engine::FeedbackPlayer>()) {
        if (player->floatingText.mergeWithin <= 0) continue;  // the cells' hits
        player->transform().SetPosition(game().conveyor->unloadPosition->position());
        player->floatingText.SetText("+9.5$");
        player->PlayFeedbacks();
        ++payers;
    }
    ASSERT_GE(payers, 4);
    Frames(10);
    const Picture picture = Capture();
    Keep(picture, "game-conveyor-foot");

    const auto& placed = renderer().placedWorldTexts();
    int labels = 0;
    for (const auto& p : placed) labels += p.label ? 1 : 0;
    EXPECT_GE(labels, 2);  // the desk's and the stack's; the cart's unless rock hides it
    EXPECT_GE(placed.size(), static_cast<std::size_t>(labels + 3));
    for (std::size_t a = 0; a < placed.size(); ++a) {
        for (std::size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(Overlap(placed[a].box, placed[b].box)) << a << " and " << b;
        // And each is drawn where it was placed: white labels, green payments.
        const Picture::Rgb ink = placed[a].label ? Picture::Rgb{255, 255, 255} : Picture::Rgb{140, 255, 115};
        EXPECT_GT(PixelsLike(picture, placed[a].box, ink), 8) << a;
    }
}

TEST_F(GameWindowTest, ATapShowsARingTheBoostsBadgeAndEndsTheFirstHint) {
    Frames(30);
    engine::GameObject* hint = feedback().feedback->hint;
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->activeSelf());  // a fresh game
    const Picture before = Capture();
    Keep(before, "game-fresh");

    const engine::Vector2 tapAt{static_cast<float>(width()) * 0.25f, static_cast<float>(height()) * 0.6f};
    scene().input().FeedPointerUp(tapAt);
    Frames(4);
    const Picture after = Capture();
    Keep(after, "game-tap");
    EXPECT_FALSE(hint->activeSelf());
    // A pale ring around the tap, where the scene had none.
    const engine::ui::Rect around{tapAt - engine::Vector2{50, 50}, tapAt + engine::Vector2{50, 50}};
    const Picture::Rgb ring{255, 245, 190};
    EXPECT_GT(PixelsLike(after, around, ring), PixelsLike(before, around, ring) + 30);
    // The badge under the balance, its bar orange.
    const engine::ui::Rect badge{{static_cast<float>(width()) * 0.3f, static_cast<float>(height()) * 0.82f},
                                 {static_cast<float>(width()) * 0.7f, static_cast<float>(height()) * 0.87f}};
    const Picture::Rgb orange{250, 160, 35};
    EXPECT_GT(PixelsLike(after, badge, orange), 200);
    EXPECT_LT(PixelsLike(before, badge, orange), 20);

    // It keeps counting down while miners work, and is gone once the boost is over.
    Frames(30);
    Keep(Capture(), "game-boost");
    ASSERT_NE(game().tap, nullptr);
    const int boostFrames = static_cast<int>(game().tap->timeBetweenTaps * 60) + 2;
    Frames(boostFrames);
    EXPECT_LT(PixelsLike(Capture(), badge, orange), 20);
}

TEST_F(GameWindowTest, AWarmFrameWithEffectsAllocatesNothing) {
    // No crew, so that the game's own pieces stay out of the count: hits, breaks and payments are told as
    // the game tells them, with taps between.
    game().roster->isLoaded = true;
    std::int32_t balance = 0;
    const engine::Vector3 cell = game().conveyor->unloadPosition->position();
    Frames(1);
    std::vector<engine::FeedbackPlayer*> players;
    for (engine::FeedbackPlayer* player : scene().ActiveComponents<engine::FeedbackPlayer>())
        players.push_back(player);
    ASSERT_GE(players.size(), 3u);
    auto busyFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Floating texts rising over each other, laid out every frame.
            if (i % 4 == 0) players[static_cast<std::size_t>(i / 4) % 3]->PlayFeedbacks();
            if (i % 10 == 0) scene().input().FeedPointerUp({100.0f + static_cast<float>(i), 500});
            MineCell::OnHit.Raise(cell);
            if (i % 7 == 0) MineCell::OnBreak.Raise(cell);
            MoneyHandler::OnMoneyAdd.Raise(balance += 9);
            Frames(1);
        }
    };
    busyFrames(120);  // warm: the pools of sprites and texts are full and taking the oldest
    AllocationCounter counter;
    busyFrames(120);
    EXPECT_EQ(counter.count(), 0u);
}

}  // namespace
