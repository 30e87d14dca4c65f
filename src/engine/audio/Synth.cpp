/*
 * Builds sound effects by summing parts into a clip. Each Add first has Place reserve its span,
 * then adds samples shaped by the shared Envelope on top of what is there, so parts may overlap.
 * Normalise belongs after the last Add, since a later part would change the peak again.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::audio::synth {
namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr float kEdgeSeconds = 0.004f;  // fade in and out, against clicks

struct Span {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Negative times count as zero, and growth is filled with silence. At a rate of 1000, at = 0.5 and
// seconds = 0.25 give first 500, count 250 and a clip of at least 750 samples.
Span Place(Clip& clip, int sampleRate, float at, float seconds) {
    const auto rate = static_cast<float>(sampleRate);
    const auto first = static_cast<std::size_t>(std::max(at, 0.0f) * rate);
    const auto count = static_cast<std::size_t>(std::max(seconds, 0.0f) * rate);
    if (clip.size() < first + count) clip.resize(first + count, 0.0f);
    return {first, count};
}

// The soft start and end of a part, times its decay.
float Envelope(std::size_t i, std::size_t count, float t, float decay, int sampleRate) {
    // At a rate of 1000 the edge is about 4 samples, so a part opens at gains near 0, 0.25, 0.5,
    // 0.75, 1. In a part shorter than two edges the fades overlap and full level is not reached.
    const float edge = kEdgeSeconds * static_cast<float>(sampleRate);
    const float in = std::min(1.0f, static_cast<float>(i) / edge);
    const float out = std::min(1.0f, static_cast<float>(count - i) / edge);
    return in * out * std::exp(-decay * t);
}
}  // namespace

void Add(Clip& clip, int sampleRate, const Tone& tone) {
    const Span span = Place(clip, sampleRate, tone.at, tone.seconds);
    const auto rate = static_cast<float>(sampleRate);
    // The logarithm needs a positive ratio of frequencies. From 220 to 880 over one second, glide
    // is ln 4, so halfway the factor is 2 and the pitch 440.
    const float glide = tone.seconds > 0 ? std::log(tone.toHz / tone.fromHz) / tone.seconds : 0.0f;
    float phase = 0;
    for (std::size_t i = 0; i < span.count; ++i) {
        const float t = static_cast<float>(i) / rate;
        clip[span.first + i] +=
            tone.amplitude * Envelope(i, span.count, t, tone.decay, sampleRate) * std::sin(phase);
        // Phase is accumulated step by step because the frequency changes; wrapping it keeps float
        // precision in long tones.
        phase += kTwoPi * tone.fromHz * std::exp(glide * t) / rate;
        if (phase > kTwoPi) phase -= kTwoPi;
    }
}

void Add(Clip& clip, int sampleRate, const Noise& noise) {
    const Span span = Place(clip, sampleRate, noise.at, noise.seconds);
    const auto rate = static_cast<float>(sampleRate);
    // Xorshift never leaves a zero state, so seed 0 would give a constant instead of noise.
    std::uint32_t state = noise.seed == 0 ? 1u : noise.seed;
    float filtered = 0;
    for (std::size_t i = 0; i < span.count; ++i) {
        // xorshift32: its own generator, so that sounds never draw on the game's random numbers.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float white = static_cast<float>(state) / 2147483648.0f - 1.0f;
        filtered = noise.smoothing * filtered + (1.0f - noise.smoothing) * white;
        const float t = static_cast<float>(i) / rate;
        clip[span.first + i] +=
            noise.amplitude * Envelope(i, span.count, t, noise.decay, sampleRate) * filtered;
    }
}

void Normalise(Clip& clip, float peak) {
    float loudest = 0;
    for (float s : clip) loudest = std::max(loudest, std::fabs(s));
    // A silent or empty clip stays as it is, avoiding a division by zero.
    if (loudest <= 0) return;
    for (float& s : clip) s *= peak / loudest;
}

}  // namespace engine::audio::synth
