#include "render/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/audio/Mixer.h"
#include "render/StderrSilencer.h"

namespace render {

// SDL's audio thread. The mixer and the hidden flag are all it touches.
void AudioOutput::Pull(void* source, Uint8* stream, int bytes) {
    const Source& from = *static_cast<const Source*>(source);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const int frames = bytes / static_cast<int>(sizeof(std::int16_t));
    from.mixer->Mix(samples, frames);
    if (from.hidden.load(std::memory_order_relaxed)) std::fill(samples, samples + frames, std::int16_t{0});
}

std::unique_ptr<AudioOutput> AudioOutput::Open(engine::audio::Mixer& mixer, std::string& error) {
    // The driver's own lines while it looks for a device stay out of the terminal: what went wrong comes
    // back in SDL's error, which the caller logs in one line.
    std::optional<StderrSilencer> quiet(std::in_place);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms: a hit is heard with the blow
    auto source = std::make_unique<Source>();
    source->mixer = &mixer;
    want.callback = Pull;
    want.userdata = source.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the device's own format, so the mixer's stays as it is.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    quiet.reset();  // before the device's thread starts
    if (device == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string description = std::string("sound: ") + (driver != nullptr ? driver : "?") + ", " +
                              std::to_string(have.freq) + " Hz mono 16-bit, " + std::to_string(have.samples) +
                              " samples a pull";
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<AudioOutput>(new AudioOutput(device, std::move(source), std::move(description)));
}

void AudioOutput::SetHidden(bool hidden) {
    source_->hidden.store(hidden, std::memory_order_relaxed);
}

bool AudioOutput::hidden() const {
    return source_->hidden.load(std::memory_order_relaxed);
}

AudioOutput::~AudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace render
