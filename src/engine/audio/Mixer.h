#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::audio {

// Mono samples in [-1, 1] at the mixer's rate, made once at start-up.
using Clip = std::vector<float>;

// Mixes short clips on a fixed set of voices. The game thread asks for plays; the output (the platform's
// audio thread, or a test) pulls mixed samples. The two share only a ring of play requests and the mute
// flag, both lock-free: neither side waits for the other, and neither allocates once the clips are added.
class Mixer {
  public:
    static constexpr int kVoices = 8;
    static constexpr std::uint32_t kQueueSize = 32;  // plays asked for between two pulls; a power of two
    // The mix is rounded off above this level and never reaches this ceiling: many loud voices at once
    // sound compressed, never clipped.
    static constexpr float kSoftKnee = 0.7f;
    static constexpr float kCeiling = 0.94f;

    explicit Mixer(int sampleRate) : sampleRate_(sampleRate) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }

    // Start-up only, before an output pulls: the clip's number for Play.
    int AddClip(Clip clip);

    // Game thread. Plays the clip at `gain` (0 to 1) from the next pull on; a voice still sounding is taken
    // over (the one started longest ago) when all are busy. False when the play is dropped: muted, an
    // unknown clip, or the output has not taken the last kQueueSize plays (no output at all, or it stalls).
    bool Play(int clip, float gain);
    void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }

    // Output thread: the next `frames` mono 16-bit samples. Muted, silence; what was sounding is dropped,
    // so that unmuting does not bring back the tail of old plays.
    void Mix(std::int16_t* out, int frames);
    // Output thread (tests): voices sounding after the last pull.
    int activeVoices() const;

    // The mix's level, rounded off above the knee: odd, rising, and always below the ceiling.
    static float Limit(float x);

  private:
    struct Request {
        int clip = 0;
        float gain = 0;
    };
    struct Voice {
        const Clip* clip = nullptr;  // null: free
        std::size_t position = 0;
        float gain = 0;
        std::uint64_t started = 0;
    };
    void Start(const Request& request);

    int sampleRate_;
    std::vector<Clip> clips_;

    std::array<Request, kQueueSize> requests_{};
    std::atomic<std::uint32_t> written_{0};  // by the game thread: requests put in
    std::atomic<std::uint32_t> taken_{0};    // by the output: requests taken out
    std::atomic<bool> muted_{false};

    // The output's alone.
    std::array<Voice, kVoices> voices_{};
    std::uint64_t starts_ = 0;
};

}  // namespace engine::audio
