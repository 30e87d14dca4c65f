#pragma once

#include <chrono>

// The calling thread's CPU time as a clock: what a frame cost the game itself, without the time the
// scheduler gave to other programs meanwhile, so that one tick lost on a loaded machine does not read as a
// slow frame. In the browser build this clock is the steady clock: emscripten's libc has no thread CPU clock.
struct ThreadCpuClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept;
};
