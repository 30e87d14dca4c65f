#include "app/ThreadCpuClock.h"

#include <ctime>

ThreadCpuClock::time_point ThreadCpuClock::now() noexcept {
#ifdef __EMSCRIPTEN__
    // Its libc has no thread CPU clock (it reads a constant): the page's own clock is the nearest.
    return time_point{
        std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch())};
#else
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return time_point{};
    return time_point{std::chrono::seconds{t.tv_sec} + std::chrono::nanoseconds{t.tv_nsec}};
#endif
}
