#pragma once

#include <cstddef>

// Counts heap allocations made through operator new while a counter is alive (the test binary replaces the
// global operator new for this).
class AllocationCounter {
  public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    std::size_t count() const;
    // The largest single allocation asked for while this counter is alive.
    std::size_t largest() const;

  private:
    std::size_t start_;
    std::size_t outerLargest_;
};
