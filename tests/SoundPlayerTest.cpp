#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/EventManager.h"
#include "economy/GameSettings.h"
#include "economy/MoneyHandler.h"
#include "economy/TapHandler.h"
#include "engine/audio/Mixer.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "mine/MineCell.h"
#include "scene/SoundPlayer.h"
#include "scene/SoundScene.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
using Effect = SoundPlayer::Effect;

class SoundPlayerTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Application::SetPersistentDataPath(data_.path().string());
        engine::Screen::SetSize(540, 960);
    }
    sound_scene::Objects Build() {
        sound_scene::Objects objects = sound_scene::Build(scene(), &mixer_);
        Frame();
        return objects;
    }
    // Pulls what the mixer has queued; the number of voices sounding after it.
    int Voices() {
        mixer_.Mix(buffer_.data(), static_cast<int>(buffer_.size()));
        return mixer_.activeVoices();
    }
    std::string SettingsText() const {
        std::ifstream in(GameSettings::DefaultPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void ClickAt(const sound_scene::Objects& objects) {
        const auto* button = objects.button->GetComponent<engine::ui::Button>();
        const auto rect = button->ScreenRect(engine::ui::Canvas::Current());
        ASSERT_TRUE(rect.has_value());
        scene().input().FeedPointerUp(rect->center());
        Frame();
    }

    TempDir data_;
    engine::audio::Mixer mixer_{8000};
    std::array<std::int16_t, 64> buffer_{};
};

// Each event plays its effect; a burst within an effect's interval plays once.
TEST_F(SoundPlayerTest, EventsPlayTheirEffectsAtMostOncePerInterval) {
    SoundPlayer& player = *Build().player;
    for (int i = 0; i < 5; ++i) {
        MineCell::OnHit.Raise({});
        MineCell::OnBreak.Raise({});
        TapHandler::OnTap.Raise();
        EventManager::OnLevelUpgrade.Raise(UpgradeButtonType::INCOME);
    }
    EXPECT_EQ(player.played(Effect::Hit), 1);
    EXPECT_EQ(player.played(Effect::Break), 1);
    EXPECT_EQ(player.played(Effect::Boost), 1);
    EXPECT_EQ(player.played(Effect::Purchase), 5);  // every purchase is heard
    EXPECT_EQ(Voices(), 8);
    for (int i = 0; i < 30; ++i) Frame();  // half a second
    MineCell::OnHit.Raise({});
    EXPECT_EQ(player.played(Effect::Hit), 2);
}

// A hundred payments in a second make four coins, not a hundred.
TEST_F(SoundPlayerTest, PaymentsArePooled) {
    SoundPlayer& player = *Build().player;
    for (int frame = 0; frame < 60; ++frame) {
        for (int i = 0; i < 2; ++i) MoneyHandler::OnMoneyAdd.Raise(100);
        Frame();
    }
    EXPECT_EQ(player.played(Effect::Pay), 4);
}

// The M key and the speaker button mute and unmute; the choice is in the settings file and comes back at
// the next start; muted, nothing is played.
TEST_F(SoundPlayerTest, TheMuteIsKeptInTheSettingsFile) {
    sound_scene::Objects objects = Build();
    SoundPlayer& player = *objects.player;
    EXPECT_FALSE(player.muted());
    scene().input().FeedKeyDown(engine::Key::M);
    Frame();
    EXPECT_TRUE(player.muted());
    EXPECT_TRUE(mixer_.muted());
    EXPECT_EQ(SettingsText(), "sound=off\n");
    MineCell::OnBreak.Raise({});
    EXPECT_EQ(player.played(Effect::Break), 0);
    EXPECT_EQ(Voices(), 0);
    ClickAt(objects);
    EXPECT_FALSE(player.muted());
    EXPECT_EQ(SettingsText(), "sound=on\n");
    ClickAt(objects);
    EXPECT_TRUE(player.muted());

    // The next start.
    objects.player->gameObject().SetActive(false);
    engine::audio::Mixer next(8000);
    SoundPlayer& again = *sound_scene::Build(scene(), &next).player;
    Frame();
    EXPECT_TRUE(again.muted());
    EXPECT_TRUE(next.muted());
}

// Playing costs no allocation: the events, the plays and the mix in a warm frame.
TEST_F(SoundPlayerTest, PlayingAllocatesNothing) {
    Build();
    for (int i = 0; i < 60; ++i) Frame();
    AllocationCounter counter;
    for (int frame = 0; frame < 300; ++frame) {
        MineCell::OnHit.Raise({});
        MineCell::OnBreak.Raise({});
        MoneyHandler::OnMoneyAdd.Raise(1);
        TapHandler::OnTap.Raise();
        EventManager::OnLevelUpgrade.Raise(UpgradeButtonType::ADDMINER);
        Frame();
        Voices();
    }
    EXPECT_EQ(counter.count(), 0u);
}
}  // namespace
