#include "scene/GameSounds.h"

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

namespace {
using engine::audio::Clip;
using engine::audio::synth::Noise;
using engine::audio::synth::Tone;

// A pick on earth: a dull knock with a little grit.
Clip Hit(int rate) {
    Clip clip;
    Add(clip, rate, Tone{0, 0.08f, 210, 130, 0.6f, 45});
    Add(clip, rate, Noise{0, 0.05f, 0.5f, 70, 0.55f, 11});
    engine::audio::synth::Normalise(clip, 0.8f);
    return clip;
}

// A cell falling apart: a low thump and a longer crumble.
Clip Break(int rate) {
    Clip clip;
    Add(clip, rate, Tone{0, 0.25f, 120, 55, 0.7f, 14});
    Add(clip, rate, Noise{0, 0.32f, 0.6f, 11, 0.82f, 23});
    Add(clip, rate, Noise{0.06f, 0.2f, 0.35f, 18, 0.6f, 37});
    engine::audio::synth::Normalise(clip, 0.9f);
    return clip;
}

// A coin into the bucket: two bell-like partials, the second a little later.
Clip Coin(int rate, float pitch) {
    Clip clip;
    Add(clip, rate, Tone{0, 0.14f, 1568 * pitch, 1568 * pitch, 0.5f, 26});
    Add(clip, rate, Tone{0.035f, 0.13f, 2349 * pitch, 2349 * pitch, 0.4f, 30});
    engine::audio::synth::Normalise(clip, 0.6f);
    return clip;
}

// A purchase: a rising major arpeggio.
Clip Purchase(int rate) {
    Clip clip;
    const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const float at = 0.07f * static_cast<float>(i);
        Add(clip, rate, Tone{at, 0.28f, notes[i], notes[i], 0.4f, 9});
        Add(clip, rate, Tone{at, 0.2f, notes[i] * 2, notes[i] * 2, 0.12f, 14});
    }
    engine::audio::synth::Normalise(clip, 0.8f);
    return clip;
}

// The boost: a quick upward sweep.
Clip Boost(int rate) {
    Clip clip;
    Add(clip, rate, Tone{0, 0.12f, 330, 990, 0.5f, 14});
    Add(clip, rate, Noise{0, 0.08f, 0.08f, 30, 0.3f, 5});
    engine::audio::synth::Normalise(clip, 0.7f);
    return clip;
}
}  // namespace

GameSoundClips AddGameSounds(engine::audio::Mixer& mixer) {
    const int rate = mixer.sampleRate();
    GameSoundClips clips;
    clips.hit = mixer.AddClip(Hit(rate));
    clips.cellBreak = mixer.AddClip(Break(rate));
    const float pitches[] = {1.0f, 1.122f, 1.26f};  // a tone apart, a third apart
    for (std::size_t i = 0; i < clips.coins.size(); ++i)
        clips.coins[i] = mixer.AddClip(Coin(rate, pitches[i]));
    clips.purchase = mixer.AddClip(Purchase(rate));
    clips.boost = mixer.AddClip(Boost(rate));
    return clips;
}
