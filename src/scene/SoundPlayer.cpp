/*
 * Turns game events and the M key into mixer plays and mute changes. Awake subscribes to the
 * events; their handlers meet in Play, which applies the mute and the least interval. Payments
 * pass through OnPayment first, which counts those that come too soon.
 */
#include "scene/SoundPlayer.h"

#include <algorithm>
#include <utility>

#include "core/EventManager.h"
#include "economy/MoneyHandler.h"
#include "economy/TapHandler.h"
#include "engine/audio/Mixer.h"
#include "engine/base/Log.h"
#include "engine/platform/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "mine/MineCell.h"

void SoundPlayer::Attach(engine::audio::Mixer* mixer, GameSoundClips clips) {
    mixer_ = mixer;
    clips_ = clips;
    // UseSettings passes the mute on as well, so the mixer ends up right whichever of the two is
    // called first.
    if (mixer_ != nullptr) mixer_->SetMuted(muted());
}

void SoundPlayer::UseSettings(GameSettings settings, std::string path) {
    settings_ = std::move(settings);
    settingsPath_ = std::move(path);
    if (mixer_ != nullptr) mixer_->SetMuted(muted());
    ShowState();
}

void SoundPlayer::SetMuted(bool muted) {
    if (muted == this->muted()) return;
    settings_.SetSoundOn(!muted);
    if (mixer_ != nullptr) mixer_->SetMuted(muted);
    ShowState();
    if (settingsPath_.empty()) return;
    std::string error;
    if (!settings_.Save(settingsPath_, error))
        engine::Log::Warning("The sound setting could not be kept in " + settingsPath_ + ": " + error);
}

void SoundPlayer::Awake() {
    hit_ = MineCell::OnHit.Subscribe([this](engine::Vector3) { Play(Effect::Hit, clips_.hit); });
    break_ = MineCell::OnBreak.Subscribe([this](engine::Vector3) { Play(Effect::Break, clips_.cellBreak); });
    payment_ = MoneyHandler::OnMoneyAdd.Subscribe([this](std::int32_t) { OnPayment(); });
    purchase_ = EventManager::OnLevelUpgrade.Subscribe(
        [this](UpgradeButtonType) { Play(Effect::Purchase, clips_.purchase); });
    boost_ = TapHandler::OnTap.Subscribe([this] { Play(Effect::Boost, clips_.boost); });
    ShowState();
}

void SoundPlayer::Update() {
    if (input().GetKeyDown(engine::Key::M)) ToggleMute();
}

void SoundPlayer::OnPayment() {
    const auto index = static_cast<std::size_t>(Effect::Pay);
    // The same test as in Play, made here first so that a payment held back is counted.
    const bool due = !everPlayed_[index] || time().time() - lastPlayed_[index] >= effects[index].minInterval;
    if (!due) {
        pooledPayments_ = std::min(pooledPayments_ + 1, pooledPaymentsHeard);
        return;
    }
    // With an interval of 0.25 s and 0.12 per pooled payment, payments at 0, 0.1, 0.2 and 0.3 s
    // sound at 0 and 0.3 s, the second with a scale of 1 + 0.12 * 2 = 1.24.
    const float louder = 1 + gainPerPooledPayment * static_cast<float>(pooledPayments_);
    pooledPayments_ = 0;
    Play(Effect::Pay, clips_.coins[nextCoin_], louder);
    nextCoin_ = (nextCoin_ + 1) % clips_.coins.size();
}

void SoundPlayer::Play(Effect effect, int clip, float gainScale) {
    const auto index = static_cast<std::size_t>(effect);
    const double now = time().time();
    // lastPlayed_ starts at 0, so without everPlayed_ an effect due just after time 0 would be
    // held back.
    if (everPlayed_[index] && now - lastPlayed_[index] < effects[index].minInterval) return;
    // Leaving before the time is noted keeps a silent play from starting an interval.
    if (mixer_ == nullptr || muted()) return;
    everPlayed_[index] = true;
    lastPlayed_[index] = now;
    if (mixer_->Play(clip, effects[index].gain * gainScale)) ++played_[index];
}

void SoundPlayer::ShowState() {
    if (soundOnMark != nullptr) soundOnMark->SetActive(!muted());
    if (mutedMark != nullptr) mutedMark->SetActive(muted());
}
