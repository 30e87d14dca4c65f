#pragma once

#include <vector>

#include "engine/time/Routine.h"

namespace engine {

class Component;
class Time;

// Resumes the timed routines of one scene's components once per frame, in the order they were started,
// against that scene's clock.
class RoutineRunner {
  public:
    explicit RoutineRunner(const Time& clock);
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine's first part at once; it is kept only if it suspends.
    void Start(Component& owner, Routine routine);
    void StopAll(Component& owner);
    // The frame's routine pass: resumes every routine whose wait is over.
    void ResumeDue();
    std::size_t activeCount() const;

    // What the waits read.
    long long NextFrameNumber() const;
    long long EndOfThisFrameNumber() const;
    double now() const;

  private:
    struct Entry {
        Component* owner;
        Routine::Handle handle;
        bool stopped;  // destroyed after the current pass: a routine may stop itself while it runs
    };
    void DestroyStopped();

    const Time& clock_;
    std::vector<Entry> entries_;
    long long lastPassFrame_ = -1;
    bool resuming_ = false;
};

}  // namespace engine
