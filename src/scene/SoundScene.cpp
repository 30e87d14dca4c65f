#include "scene/SoundScene.h"

#include "economy/GameSettings.h"
#include "engine/audio/Mixer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "scene/GameSounds.h"
#include "scene/SoundPlayer.h"

namespace sound_scene {
namespace {
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::ui::Image;

// Design units of the 720 x 1280 canvas: 100 is 44 pixels on the narrowest window played (320 wide), the
// least a finger hits surely.
constexpr float kButtonSize = 100;
constexpr Vector2 kFromCorner{-62, -62};
constexpr Color kBacking{0, 0, 0, 0.35f};
constexpr Color kSpeaker{0.92f, 0.9f, 0.85f, 1};

void Box(engine::Scene& scene, GameObject& parent, Vector2 at, Vector2 size, Color color) {
    auto& image = scene.CreateGameObject("Box", &parent.transform()).AddComponent<Image>(color);
    image.rect = {{0.5f, 0.5f}, at, size};
}

// Fills the table that Play reads by effect. An interval of 0.07 lets through at most about 14
// hits a second, and 0 never holds a purchase back.
void ConfigureEffects(SoundPlayer& player) {
    using Effect = SoundPlayer::Effect;
    auto set = [&](Effect effect, float gain, float minInterval) {
        player.effects[static_cast<std::size_t>(effect)] = {gain, minInterval};
    };
    set(Effect::Hit, 0.3f, 0.07f);
    set(Effect::Break, 0.55f, 0.1f);
    set(Effect::Pay, 0.35f, 0.25f);  // at most four coins a second, however fast the buckets pay
    set(Effect::Purchase, 0.7f, 0.0f);
    set(Effect::Boost, 0.4f, 0.1f);
    // With four or more payments pooled, the next coin plays at 0.35 * (1 + 4 * 0.12), about 0.52.
    player.pooledPaymentsHeard = 4;
    player.gainPerPooledPayment = 0.12f;
}
}  // namespace

Objects Build(engine::Scene& scene, engine::audio::Mixer* mixer) {
    engine::Scene::BuildScope scope(scene);
    Objects objects;

    auto& button = scene.CreateGameObject("SoundButton");
    objects.button = &button;
    const engine::ui::RectLayout rect{{1, 1}, kFromCorner, {kButtonSize, kButtonSize}};
    button.AddComponent<Image>(kBacking).rect = rect;
    auto& pressable = button.AddComponent<engine::ui::Button>();
    pressable.rect = rect;

    // A speaker drawn in boxes: the body and the cone, then waves or a cross.
    Box(scene, button, {-20, 0}, {14, 22}, kSpeaker);
    Box(scene, button, {-7, 0}, {11, 42}, kSpeaker);
    auto& waves = scene.CreateGameObject("SoundOn", &button.transform());
    Box(scene, waves, {11, 0}, {6, 20}, kSpeaker);
    Box(scene, waves, {24, 0}, {6, 36}, kSpeaker);
    auto& cross = scene.CreateGameObject("Muted", &button.transform());
    auto& mark = cross.AddComponent<engine::ui::TextLabel>();
    mark.rect = {{0.5f, 0.5f}, {20, 0}, {42, 56}};
    mark.SetText("\u00D7");
    mark.fontSize = 56;
    mark.color = {1, 0.45f, 0.35f, 1};

    auto& player = scene.CreateGameObject("SoundPlayer").AddComponent<SoundPlayer>();
    objects.player = &player;
    ConfigureEffects(player);
    player.soundOnMark = &waves;
    player.mutedMark = &cross;
    GameSettings settings;
    settings.Load(GameSettings::DefaultPath());
    player.UseSettings(std::move(settings), GameSettings::DefaultPath());
    player.Attach(mixer, mixer != nullptr ? AddGameSounds(*mixer) : GameSoundClips{});
    pressable.onClick.AddListener([&player] { player.ToggleMute(); });
#ifdef __EMSCRIPTEN__
    // On the page the sound switch is in the settings panel with the save's Export and Import (web/page).
    button.SetActive(false);
#endif
    return objects;
}

}  // namespace sound_scene
