/*
 * Carries play requests through a single-producer, single-consumer ring to the output, which turns
 * them into voices, sums those sample by sample and limits the sum to 16 bits. Play advances
 * written_ and Mix advances taken_; each publishes with release what the other side loads with
 * acquire. Voices hold pointers into clips_, so growing that vector while one sounds would leave
 * them dangling.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::audio {

int Mixer::AddClip(Clip clip) {
    clips_.push_back(std::move(clip));
    return static_cast<int>(clips_.size()) - 1;
}

bool Mixer::Play(int clip, float gain) {
    if (muted() || clip < 0 || clip >= static_cast<int>(clips_.size())) return false;
    const std::uint32_t written = written_.load(std::memory_order_relaxed);
    const std::uint32_t taken = taken_.load(std::memory_order_acquire);
    // Both counters run on and wrap at 2^32; unsigned subtraction still gives the number waiting.
    if (written - taken >= kQueueSize) return false;
    requests_[written % kQueueSize] = {clip, std::clamp(gain, 0.0f, 1.0f)};
    // Stored after the slot is filled, so the output cannot see the count before the request.
    written_.store(written + 1, std::memory_order_release);
    return true;
}

void Mixer::Start(const Request& request) {
    const Clip& clip = clips_[static_cast<std::size_t>(request.clip)];
    if (clip.empty()) return;
    Voice* voice = nullptr;
    for (Voice& v : voices_) {
        if (v.clip == nullptr) {
            voice = &v;
            break;
        }
        // Until a free voice turns up, keeps the one with the lowest start number as the one to
        // take over.
        if (voice == nullptr || v.started < voice->started) voice = &v;
    }
    *voice = {&clip, 0, request.gain, starts_++};
}

float Mixer::Limit(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude <= kSoftKnee) return x;
    const float room = kCeiling - kSoftKnee;
    // With x = 1, room is 0.24 and tanh(0.3 / 0.24) about 0.848, giving roughly 0.904.
    const float rounded = kSoftKnee + room * std::tanh((magnitude - kSoftKnee) / room);
    // tanh reaches 1 in floats for large inputs: keep strictly under the ceiling.
    return std::copysign(std::min(rounded, kCeiling - 1e-4f), x);
}

void Mixer::Mix(std::int16_t* out, int frames) {
    const std::uint32_t written = written_.load(std::memory_order_acquire);
    std::uint32_t taken = taken_.load(std::memory_order_relaxed);
    const bool silent = muted();
    for (; taken != written; ++taken) {
        // Muted requests are still consumed, so they neither fill the ring nor sound later.
        if (!silent) Start(requests_[taken % kQueueSize]);
    }
    taken_.store(taken, std::memory_order_release);
    if (silent) {
        for (Voice& v : voices_) v.clip = nullptr;
        std::fill(out, out + std::max(frames, 0), std::int16_t{0});
        return;
    }
    for (int i = 0; i < frames; ++i) {
        float sum = 0;
        for (Voice& v : voices_) {
            if (v.clip == nullptr) continue;
            sum += (*v.clip)[v.position] * v.gain;
            // Freeing the voice at the clip's end keeps the next read in range; Start turns away
            // empty clips for the same reason.
            if (++v.position >= v.clip->size()) v.clip = nullptr;
        }
        out[i] = static_cast<std::int16_t>(std::lround(Limit(sum) * 32767.0f));
    }
}

int Mixer::activeVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

}  // namespace engine::audio
