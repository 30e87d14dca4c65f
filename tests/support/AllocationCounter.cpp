/*
 * Replaces the program's global new and delete with malloc and free, and tallies requests while at
 * least one AllocationCounter is alive. The tallies are shared globals, so counters may nest but
 * must end in reverse order of their start.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_allocations = 0;
std::size_t g_largest = 0;
int g_counting = 0;

void* Allocate(std::size_t size) {
    if (g_counting > 0) {
        ++g_allocations;
        if (size > g_largest) g_largest = size;
    }
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The nothrow forms too (std::stable_sort's buffer takes one): each new must pair with this file's delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

AllocationCounter::AllocationCounter() : start_(g_allocations), outerLargest_(g_largest) {
    // The outer counter's maximum is saved in outerLargest_ first, so this one sees only its own
    // requests.
    g_largest = 0;
    ++g_counting;
}
AllocationCounter::~AllocationCounter() {
    --g_counting;
    // Gives the outer counter its maximum back: 100 before and 40 inside leaves 100.
    if (outerLargest_ > g_largest) g_largest = outerLargest_;
}
std::size_t AllocationCounter::largest() const {
    return g_largest;
}
std::size_t AllocationCounter::count() const {
    return g_allocations - start_;
}
