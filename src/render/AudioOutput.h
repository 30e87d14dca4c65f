#pragma once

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

  private:
    AudioOutput(unsigned device, std::string description)
        : device_(device), description_(std::move(description)) {}
    unsigned device_;
    std::string description_;
};

}  // namespace render
