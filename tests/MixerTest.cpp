#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

using engine::audio::Clip;
using engine::audio::Mixer;

namespace {
constexpr int kRate = 8000;

Clip Constant(float value, std::size_t samples) {
    return Clip(samples, value);
}

std::vector<std::int16_t> Pull(Mixer& mixer, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames), 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

std::int16_t Level(float x) {
    return static_cast<std::int16_t>(std::lround(x * 32767.0f));
}
}  // namespace

// Voices add up, each at its gain, and a voice ends with its clip.
TEST(Mixer, AddsVoicesAtTheirGainsUntilTheirClipsEnd) {
    Mixer mixer(kRate);
    const int longer = mixer.AddClip(Constant(0.25f, 100));
    const int shorter = mixer.AddClip(Constant(0.5f, 40));
    ASSERT_TRUE(mixer.Play(longer, 0.5f));
    ASSERT_TRUE(mixer.Play(shorter, 0.4f));
    const std::vector<std::int16_t> out = Pull(mixer, 150);
    EXPECT_EQ(out[0], Level(0.125f + 0.2f));
    EXPECT_EQ(out[39], Level(0.125f + 0.2f));
    EXPECT_EQ(out[40], Level(0.125f));
    EXPECT_EQ(out[99], Level(0.125f));
    EXPECT_EQ(out[100], 0);
    EXPECT_EQ(out[149], 0);
    EXPECT_EQ(mixer.activeVoices(), 0);
}

// A play goes on across pulls: a clip longer than one pull is heard whole.
TEST(Mixer, AClipContinuesIntoTheNextPull) {
    Mixer mixer(kRate);
    Clip ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 128.0f;
    ASSERT_TRUE(mixer.Play(mixer.AddClip(ramp), 1));
    const std::vector<std::int16_t> first = Pull(mixer, 40), second = Pull(mixer, 40);
    EXPECT_EQ(first[39], Level(39 / 128.0f));
    EXPECT_EQ(second[0], Level(40 / 128.0f));
    EXPECT_EQ(second[23], Level(63 / 128.0f));
    EXPECT_EQ(second[24], 0);
}

// With every voice busy, a new play takes over the voice started longest ago, and only that one.
TEST(Mixer, ANinthPlayStealsTheOldestVoice) {
    Mixer mixer(kRate);
    std::array<int, Mixer::kVoices + 1> clips{};
    float all = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const float value = 0.01f * static_cast<float>(i + 1);
        clips[i] = mixer.AddClip(Constant(value, 1000));
        all += value;
    }
    for (std::size_t i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(mixer.Play(clips[i], 1));
    EXPECT_EQ(Pull(mixer, 10)[0], Level(all - 0.09f));
    ASSERT_TRUE(mixer.Play(clips[Mixer::kVoices], 1));
    EXPECT_EQ(Pull(mixer, 10)[0], Level(all - 0.01f));  // the first play (0.01) is gone
    EXPECT_EQ(mixer.activeVoices(), Mixer::kVoices);
}

// Plays wait in a ring of fixed size: with no output pulling, the ring fills and further plays are
// dropped instead of growing it; a pull empties it again.
TEST(Mixer, PlaysBeyondTheRingAreDroppedUntilAPull) {
    Mixer mixer(kRate);
    const int clip = mixer.AddClip(Constant(0.1f, 10));
    for (std::uint32_t i = 0; i < Mixer::kQueueSize; ++i) ASSERT_TRUE(mixer.Play(clip, 1)) << i;
    EXPECT_FALSE(mixer.Play(clip, 1));
    Pull(mixer, 1);
    EXPECT_TRUE(mixer.Play(clip, 1));
    EXPECT_FALSE(mixer.Play(clip + 1, 1));  // no such clip
}

// Muted: silence, plays refused, and what sounded when the mute came is not heard after it.
TEST(Mixer, MutedIsSilentAndDropsWhatWasSounding) {
    Mixer mixer(kRate);
    const int clip = mixer.AddClip(Constant(0.3f, 1000));
    ASSERT_TRUE(mixer.Play(clip, 1));
    EXPECT_EQ(Pull(mixer, 10)[9], Level(0.3f));
    mixer.SetMuted(true);
    EXPECT_FALSE(mixer.Play(clip, 1));
    for (std::int16_t s : Pull(mixer, 100)) ASSERT_EQ(s, 0);
    mixer.SetMuted(false);
    for (std::int16_t s : Pull(mixer, 100)) ASSERT_EQ(s, 0);
    EXPECT_EQ(mixer.activeVoices(), 0);
    ASSERT_TRUE(mixer.Play(clip, 1));
    EXPECT_EQ(Pull(mixer, 1)[0], Level(0.3f));
}

// Eight full-scale voices in phase never reach full scale: the mix is rounded off, not clipped, and a
// louder sum still comes out louder.
TEST(Mixer, ALoudMixIsRoundedOffBelowFullScale) {
    Mixer mixer(kRate);
    const int loud = mixer.AddClip(Constant(1.0f, 100));
    const int negative = mixer.AddClip(Constant(-1.0f, 100));
    for (int i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(mixer.Play(loud, 1));
    const std::vector<std::int16_t> out = Pull(mixer, 100);
    EXPECT_LT(out[0], 32767);
    EXPECT_GT(out[0], Level(Mixer::kSoftKnee));
    for (int i = 0; i < Mixer::kVoices; ++i) ASSERT_TRUE(mixer.Play(negative, 1));
    EXPECT_GT(Pull(mixer, 1)[0], -32767);

    float previous = Mixer::Limit(0);
    for (float x = 0.01f; x < 20.0f; x *= 1.1f) {
        const float y = Mixer::Limit(x);
        if (x <= Mixer::kSoftKnee) {
            EXPECT_EQ(y, x);
        }
        EXPECT_LT(y, Mixer::kCeiling) << x;
        EXPECT_GE(y, previous) << x;
        EXPECT_EQ(Mixer::Limit(-x), -y);
        previous = y;
    }
}

// The synthesized parts start and end softly (no click) and stay where they were placed.
TEST(Synth, PartsStartAndEndSoftly) {
    using namespace engine::audio::synth;
    Clip clip;
    Add(clip, kRate, Tone{0.1f, 0.2f, 440, 880, 1, 5});
    Add(clip, kRate, Noise{0.1f, 0.2f, 1, 5, 0.3f, 9});
    ASSERT_EQ(clip.size(), static_cast<std::size_t>(0.3f * kRate));
    for (std::size_t i = 0; i < 800; ++i) ASSERT_EQ(clip[i], 0.0f) << i;  // before its start
    EXPECT_LT(std::fabs(clip[800]), 0.01f);
    EXPECT_LT(std::fabs(clip.back()), 0.05f);
    Normalise(clip, 0.5f);
    float peak = 0;
    for (float s : clip) peak = std::max(peak, std::fabs(s));
    EXPECT_FLOAT_EQ(peak, 0.5f);
}
