#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace engine::audio {
class Mixer;
}

namespace render {

// The platform's sound output (SDL audio on the desktop): from Open until it is destroyed, the platform's
// audio thread pulls the mixer's samples. The mixer must outlive it.
class AudioOutput {
  public:
    // The rate the game's mixer runs at; the platform converts where its device differs.
    static constexpr int kSampleRate = 44100;

    // Null with a one-line reason when no sound device can be opened: the game then plays silently.
    static std::unique_ptr<AudioOutput> Open(engine::audio::Mixer& mixer, std::string& error);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // The audio driver and format, for the log.
    const std::string& description() const { return description_; }

    // A hidden game is silent: the output still pulls the mixer (so that plays asked for meanwhile are
    // used up, not heard all at once on the return) but plays silence, until it is shown again. (The
    // page's sound stops with the page itself.)
    void SetHidden(bool hidden);
    bool hidden() const;

  private:
    // What the platform's audio thread reads.
    struct Source {
        engine::audio::Mixer* mixer = nullptr;
        std::atomic<bool> hidden{false};
    };
    static void Pull(void* source, unsigned char* stream, int bytes);
    AudioOutput(unsigned device, std::unique_ptr<Source> source, std::string description)
        : device_(device), source_(std::move(source)), description_(std::move(description)) {}
    unsigned device_;
    std::unique_ptr<Source> source_;  // at a fixed address for the audio thread
    std::string description_;
};

}  // namespace render
