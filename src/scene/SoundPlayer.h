#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "economy/GameSettings.h"
#include "engine/events/Subscription.h"
#include "engine/scene/Component.h"
#include "scene/GameSounds.h"

namespace engine {
class GameObject;
namespace audio {
class Mixer;
}
}  // namespace engine

// Plays the game's sounds as the game tells of them: a hit, a cell breaking, a payment, a purchase, a tap's
// boost. It only listens and asks the mixer for plays, so the game plays the same with or without it. The
// M key and the speaker button mute and unmute, and the choice is kept in the settings file.
class SoundPlayer : public engine::Component {
  public:
    enum class Effect { Hit, Break, Pay, Purchase, Boost };
    static constexpr std::size_t kEffects = 5;

    // Scene-configured, by Effect: how loud, and the least time between two plays (what comes sooner is
    // not played: six miners hit many times a second, and the buckets pay hundreds of pieces a minute).
    struct EffectSetting {
        float gain = 0.5f;
        float minInterval = 0;
    };
    std::array<EffectSetting, kEffects> effects{};
    // Payments that came too soon make the next coin a little louder, up to this many.
    int pooledPaymentsHeard = 4;
    float gainPerPooledPayment = 0.1f;
    // What shows the speaker's state: the waves while the sound is on, the cross while it is muted.
    engine::GameObject* soundOnMark = nullptr;
    engine::GameObject* mutedMark = nullptr;

    // The mixer to play on (null: no sound; the setting is still kept) and its clips.
    void Attach(engine::audio::Mixer* mixer, GameSoundClips clips);
    // The settings as loaded from `path`, where a change of the mute is written.
    void UseSettings(GameSettings settings, std::string path);

    bool muted() const { return !settings_.soundOn(); }
    void SetMuted(bool muted);
    void ToggleMute() { SetMuted(!muted()); }
    // Plays asked of the mixer, by Effect.
    long long played(Effect effect) const { return played_[static_cast<std::size_t>(effect)]; }

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Play(Effect effect, int clip, float gainScale = 1);
    void OnPayment();
    void ShowState();

    engine::audio::Mixer* mixer_ = nullptr;
    GameSoundClips clips_;
    GameSettings settings_;
    std::string settingsPath_;
    std::array<double, kEffects> lastPlayed_{};
    std::array<bool, kEffects> everPlayed_{};
    std::array<long long, kEffects> played_{};
    int pooledPayments_ = 0;
    std::size_t nextCoin_ = 0;
    engine::Subscription hit_, break_, payment_, purchase_, boost_;
};
