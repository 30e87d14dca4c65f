#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/ThreadCpuClock.h"

namespace {

using namespace std::chrono_literals;

// A frame's cost is the game's own work: time the thread spends off the processor (as when the scheduler
// runs another program on a loaded machine) is not in it, and work is.
TEST(ThreadCpuClock, CountsTheThreadsWorkNotTheTimeItWaits) {
    const auto before = ThreadCpuClock::now();
    std::this_thread::sleep_for(100ms);
    const auto slept = ThreadCpuClock::now() - before;
    EXPECT_LT(slept, 20ms) << "a sleep of 100 ms read as work";

    const auto start = ThreadCpuClock::now();
    volatile unsigned spin = 0;
    while (ThreadCpuClock::now() - start < 2ms) spin = spin + 1;  // ends only if work moves the clock
    EXPECT_GE(ThreadCpuClock::now() - start, 2ms);
}

}  // namespace
