#include "engine/time/RoutineRunner.h"

#include <exception>
#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/time/Time.h"

namespace engine {

// Routine frames are recycled by size: a game starts the same few routines over and over.
namespace {
struct FrameFreeList {
    std::vector<std::pair<std::size_t, std::vector<void*>>> bySize;
    std::vector<void*>& ListFor(std::size_t size) {
        for (auto& [s, list] : bySize) {
            if (s == size) return list;
        }
        bySize.emplace_back(size, std::vector<void*>{});
        return bySize.back().second;
    }
    ~FrameFreeList() {
        for (auto& [s, list] : bySize) {
            for (void* p : list) ::operator delete(p);
        }
    }
};
FrameFreeList& FreeList() {
    static FrameFreeList list;
    return list;
}

std::size_t g_heapFrames = 0;
}  // namespace

std::size_t Routine::promise_type::HeapFrameCount() {
    return g_heapFrames;
}

void* Routine::promise_type::operator new(std::size_t size) {
    auto& list = FreeList().ListFor(size);
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    ++g_heapFrames;
    // Room for every frame of this size to come back, so that a return never grows the list.
    list.reserve(list.capacity() + 1);
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    auto& list = FreeList().ListFor(size);
    list.push_back(p);
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("A timed routine threw an exception; the game cannot continue safely.");
    std::terminate();
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.resumeFrame = p.runner->NextFrameNumber();
    p.waitUntil = 0;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.resumeFrame = p.runner->EndOfThisFrameNumber();
    p.waitUntil = 0;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.resumeFrame = p.runner->NextFrameNumber();
    p.waitUntil = p.runner->now() + seconds;
}

RoutineRunner::RoutineRunner(const Time& clock) : clock_(clock) {
    entries_.reserve(256);
}

RoutineRunner::~RoutineRunner() {
    for (auto& e : entries_) e.handle.destroy();
}

long long RoutineRunner::NextFrameNumber() const {
    return clock_.frameCount() + 1;
}

long long RoutineRunner::EndOfThisFrameNumber() const {
    // Between frames, or once this frame's pass has begun, the end of this frame is the next one's pass.
    return lastPassFrame_ == clock_.frameCount() ? clock_.frameCount() + 1 : clock_.frameCount();
}

double RoutineRunner::now() const {
    return clock_.time();
}

void RoutineRunner::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    h.promise().runner = this;
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    // Whatever it waits for lies after this pass, so it may join the list even while the pass runs.
    entries_.push_back({&owner, h, false});
    ++owner.routineCount_;
}

void RoutineRunner::StopAll(Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (auto& e : entries_) {
        if (e.owner == &owner) e.stopped = true;
    }
    if (!resuming_) DestroyStopped();
}

void RoutineRunner::DestroyStopped() {
    std::erase_if(entries_, [](Entry& e) {
        if (!e.stopped) return false;
        e.handle.destroy();
        --e.owner->routineCount_;
        return true;
    });
}

void RoutineRunner::ResumeDue() {
    const long long frame = clock_.frameCount();
    const double now = clock_.time();
    lastPassFrame_ = frame;
    resuming_ = true;
    // Routines started during the pass are appended; they wait for a later pass, so the index loop skips
    // them.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // Like its updates, a destroyed component's routines rest until the end of the frame ends them.
        if (entries_[i].stopped || entries_[i].owner->IsBeingDestroyed()) continue;
        const auto& promise = entries_[i].handle.promise();
        if (promise.resumeFrame > frame || promise.waitUntil > now) continue;
        Routine::Handle h = entries_[i].handle;
        h.resume();
        if (h.done()) entries_[i].stopped = true;
    }
    resuming_ = false;
    DestroyStopped();
}

std::size_t RoutineRunner::activeCount() const {
    return entries_.size();
}

}  // namespace engine
