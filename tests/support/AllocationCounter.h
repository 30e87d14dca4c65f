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

  private:
    std::size_t start_;
};
