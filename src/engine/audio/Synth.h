#pragma once

#include <cstdint>

#include "engine/audio/Mixer.h"

// Building blocks for sound effects made at start-up: no sound files to ship or load. Each adds a part to
// a clip, which grows to hold it; every part starts and ends softly, so no part clicks.
namespace engine::audio::synth {

// A sine gliding from `fromHz` to `toHz` (exponentially) over `seconds`, starting `at` seconds into the
// clip, at `amplitude` decaying by e every 1/`decay` seconds.
struct Tone {
    float at = 0;
    float seconds = 0.1f;
    float fromHz = 440;
    float toHz = 440;
    float amplitude = 0.3f;
    float decay = 10;
};
void Add(Clip& clip, int sampleRate, const Tone& tone);

// Noise through a one-pole low-pass (`smoothing` 0: white, towards 1: darker), decaying as a tone does.
// The same seed gives the same noise.
struct Noise {
    float at = 0;
    float seconds = 0.1f;
    float amplitude = 0.3f;
    float decay = 10;
    float smoothing = 0.5f;
    std::uint32_t seed = 1;
};
void Add(Clip& clip, int sampleRate, const Noise& noise);

// Scales the clip so that its loudest sample is `peak`.
void Normalise(Clip& clip, float peak);

}  // namespace engine::audio::synth
