#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "engine/ClassState.h"

namespace engine {

// A multicast callback list with a fixed payload (the observer pattern). Raising calls every listener
// synchronously in subscription order; listeners may raise further events (nested raises). A listener
// that subscribes during a raise is called from the next raise on.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() { Registry().push_back(this); }
    ~Event() { std::erase(Registry(), this); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Subscribe(Listener listener) { listeners_.push_back(std::move(listener)); }

    void Raise(Args... args) const {
        // A deque keeps listeners in place while a callback subscribes more.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) listeners_[i](args...);
    }

    std::size_t listenerCount() const { return listeners_.size(); }
    void Clear() { listeners_.clear(); }

  private:
    static std::vector<Event*>& Registry() {
        static std::vector<Event*> events;
        static const bool registered = (RegisterClassStateReset(&ClearAll), true);
        (void)registered;
        return events;
    }
    static void ClearAll() {
        for (Event* e : Registry()) e->Clear();
    }

    std::deque<Listener> listeners_;
};

}  // namespace engine
