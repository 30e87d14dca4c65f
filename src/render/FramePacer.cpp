#include "render/FramePacer.h"

#include <thread>

namespace render {
namespace {
double SlotSeconds(int framesPerSecond) {
    return 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60);
}
}  // namespace

float FramePacer::ClampFrameTime(double seconds, int framesPerSecond) {
    if (!(seconds > 0)) return static_cast<float>(SlotSeconds(framesPerSecond));
    return seconds > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(seconds);
}

float FramePacer::BeginFrame(int framesPerSecond) {
    return ClampFrameTime(BeginFrameElapsed(), framesPerSecond);
}

double FramePacer::BeginFrameElapsed() {
    const Clock::time_point now = Clock::now();
    double elapsed = 0;
    if (started_) elapsed = std::chrono::duration<double>(now - frameStart_).count();
    started_ = true;
    frameStart_ = now;
    return elapsed;
}

void FramePacer::WaitForSlot(int framesPerSecond) {
    const auto slot = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(SlotSeconds(framesPerSecond)));
    if (nextSlot_ == Clock::time_point{}) nextSlot_ = frameStart_ + slot;
    const Clock::time_point now = Clock::now();
    // Slots follow each other evenly; a whole slot behind, start afresh instead of racing to catch up.
    if (now > nextSlot_ + slot) {
        nextSlot_ = now + slot;
        return;
    }
    // Sleep most of the way, then yield until the slot ends: sleeps overshoot by up to a millisecond.
    const auto spin = std::chrono::microseconds(1500);
    if (nextSlot_ - now > spin) std::this_thread::sleep_for(nextSlot_ - now - spin);
    while (Clock::now() < nextSlot_) std::this_thread::yield();
    nextSlot_ += slot;
}

}  // namespace render
