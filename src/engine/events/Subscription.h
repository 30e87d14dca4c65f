#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

// One listener's place in an Event, owned by the listener: it ends when the handle is destroyed or Reset, so
// a component that keeps the handle as a member is never called after it is freed. The handle may outlive
// its event (then ending it does nothing), and a reset of the event's listeners leaves it ended.
class Subscription {
  public:
    // What a handle ends; an Event's listener list.
    class Source {
      public:
        virtual void Unsubscribe(std::uint64_t id) = 0;

      protected:
        ~Source() = default;
    };

    Subscription() = default;
    Subscription(std::weak_ptr<Source> source, std::uint64_t id) : source_(std::move(source)), id_(id) {}
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Ends it now: the listener is not called again, also not later in a raise that is under way.
    void Reset();

  private:
    std::weak_ptr<Source> source_;
    std::uint64_t id_ = 0;
};

}  // namespace engine
