/*
 * Runs coroutines for their owner components and supplies the memory of their frames. Start runs
 * the first part and stores a routine that is still suspended; ResumeDue later resumes the entries
 * whose waitUntil has come. Nothing is erased during a pass: stopping only marks entries, new
 * routines gather in started_, and both are settled when the pass ends.
 */
#include "engine/RoutineRunner.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/Log.h"
#include "engine/Scene.h"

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
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    auto& list = FreeList().ListFor(size);
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    auto& list = FreeList().ListFor(size);
    // The block stays in the list for its size until the program exits, so memory use remains at
    // its peak.
    list.push_back(p);
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("A timed routine threw an exception; the game cannot continue safely.");
    std::terminate();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waitUntil = Scene::Current().time().time() + seconds;
}

RoutineRunner::RoutineRunner() {
    entries_.reserve(256);
    started_.reserve(64);
}

RoutineRunner::~RoutineRunner() {
    for (auto* list : {&entries_, &started_}) {
        for (auto& e : *list) e.handle.destroy();
    }
}

void RoutineRunner::Start(Component& owner, Routine routine, float now, bool duringFrame) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    // Makes the routine due at the next pass if it suspends on NextFrame, which leaves waitUntil
    // alone. WaitForSeconds overwrites it: 0.5 seconds awaited at time 10 gives 10.5.
    h.promise().waitUntil = now;
    h.resume();
    // final_suspend keeps a finished coroutine's frame alive, so it has to be destroyed by hand.
    if (h.done()) {
        h.destroy();
        return;
    }
    (duringFrame || resuming_ ? started_ : entries_).push_back({&owner, h, false});
}

void RoutineRunner::StopAll(const Component& owner) {
    for (auto* list : {&entries_, &started_}) {
        for (auto& e : *list) {
            if (e.owner == &owner) e.stopped = true;
        }
    }
    // During a pass the marked routine may be the one running, and destroying its frame would pull
    // it from under itself.
    if (!resuming_) DestroyStopped();
}

void RoutineRunner::DestroyStopped() {
    for (auto* list : {&entries_, &started_}) {
        std::erase_if(*list, [](Entry& e) {
            if (!e.stopped) return false;
            e.handle.destroy();
            return true;
        });
    }
}

void RoutineRunner::ResumeDue(float now) {
    resuming_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {  // not the ones started this frame
        if (entries_[i].stopped || entries_[i].handle.promise().waitUntil > now) continue;
        Routine::Handle h = entries_[i].handle;
        h.resume();
        if (h.done()) entries_[i].stopped = true;
    }
    resuming_ = false;
    DestroyStopped();
    // Appended after the older entries, which keeps the resume order equal to the start order.
    entries_.insert(entries_.end(), started_.begin(), started_.end());
    started_.clear();
}

std::size_t RoutineRunner::activeCount() const {
    return entries_.size() + started_.size();
}

}  // namespace engine
