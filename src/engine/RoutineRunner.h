#pragma once

#include <vector>

#include "engine/Routine.h"

namespace engine {

class Component;

// Resumes the timed routines of all components once per frame, in the order they were started.
class RoutineRunner {
  public:
    RoutineRunner();
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine's first part at once; it is kept only if it suspends. One started during a frame
    // resumes first at the end of the next frame, so every wait lasts at least one frame.
    void Start(Component& owner, Routine routine, float now, bool duringFrame);
    void StopAll(const Component& owner);
    // Resumes every routine whose wait is over at scene time `now`.
    void ResumeDue(float now);
    std::size_t activeCount() const;

  private:
    struct Entry {
        Component* owner;
        Routine::Handle handle;
        bool stopped;  // destroyed after the current pass: a routine may stop itself while it runs
    };
    void DestroyStopped();
    std::vector<Entry> entries_;
    std::vector<Entry> started_;  // started while resuming: they join after this pass
    bool resuming_ = false;
};

}  // namespace engine
