#include "app/ThreadCpuClock.h"

#include <ctime>

ThreadCpuClock::time_point ThreadCpuClock::now() noexcept {
    timespec t{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return time_point{};
    return time_point{std::chrono::seconds{t.tv_sec} + std::chrono::nanoseconds{t.tv_nsec}};
}
