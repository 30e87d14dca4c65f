#pragma once

#include <cstddef>
#include <utility>

#include "engine/time/Coroutine.h"

namespace engine {

class RoutineRunner;

// A timed routine: a coroutine that its component's scene resumes in the routine pass of a frame (after the
// updates and delayed calls).
//   Routine Fly() { while (t < 1) { ...; co_await NextFrame(); } }
// Its first part runs at once when started. It stops when its component is destroyed or its object is
// deactivated, and is not resumed when the object comes back.
class Routine {
  public:
    struct promise_type {
        RoutineRunner* runner = nullptr;  // set before the first part runs
        long long resumeFrame = 0;        // first frame whose routine pass may resume it
        double waitUntil = 0;             // and the scene time it waits for

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Routine frames come from a free list, so that starting routines in play allocates nothing once
        // warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
        // Frames taken from the heap so far: it grows only while more routines run at once than ever
        // before (the free list warming up).
        static std::size_t HeapFrameCount();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Suspends the routine until the routine pass of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Suspends the routine until the end of this frame: the routine pass of the frame that is running, when
// that pass is still to come (the routine waits from an update, a late update or a delayed call), otherwise
// the next frame's.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Suspends the routine until the routine pass of the first frame, from the next on, whose scene time is at
// least `seconds` after now.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace engine
