#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ClassState.h"
#include "engine/Subscription.h"

namespace engine {

// A multicast callback list with a fixed payload (the observer pattern). Raising calls every listener
// synchronously in subscription order; listeners may raise further events (nested raises). A listener
// that subscribes during a raise is called from the next raise on. A listener stays until its Subscription
// ends; one ended during a raise is not called again, not even later in that raise.
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    Event() { Registry().push_back(this); }
    ~Event() { std::erase(Registry(), this); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Keep the handle for as long as the listener may be called (a component keeps it as a member).
    [[nodiscard]] Subscription Subscribe(Listener listener) {
        return Subscription(listeners_, listeners_->Add(std::move(listener)));
    }

    void Raise(Args... args) const {
        // Held for the raise: a listener may end the last handle, or (in a test) the event itself.
        const std::shared_ptr<Listeners> listeners = listeners_;
        listeners->Raise(args...);
    }

    std::size_t listenerCount() const { return listeners_->count(); }
    // Every listener goes; their handles are left ended.
    void Clear() { listeners_->Clear(); }

  private:
    class Listeners final : public Subscription::Source {
      public:
        std::uint64_t Add(Listener listener) {
            slots_.push_back({nextId_, std::move(listener)});
            ++live_;
            return nextId_++;
        }

        void Unsubscribe(std::uint64_t id) override {
            // Ids rise in subscription order, and so do the slots.
            auto it = std::lower_bound(slots_.begin(), slots_.end(), id,
                                       [](const Slot& s, std::uint64_t key) { return s.id < key; });
            if (it == slots_.end() || it->id != id || it->ended) return;
            --live_;
            if (raising_ > 0) {
                // The listener may be the one running: it goes after the outermost raise.
                it->ended = true;
                hasEnded_ = true;
            } else {
                slots_.erase(it);
            }
        }

        void Raise(Args... args) {
            ++raising_;
            // A deque keeps listeners in place while a callback subscribes more.
            const std::size_t count = slots_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (!slots_[i].ended) slots_[i].listener(args...);
            }
            if (--raising_ == 0 && hasEnded_) {
                std::erase_if(slots_, [](const Slot& s) { return s.ended; });
                hasEnded_ = false;
            }
        }

        void Clear() {
            if (raising_ == 0) {
                slots_.clear();
            } else {
                for (Slot& s : slots_) s.ended = true;
                hasEnded_ = !slots_.empty();
            }
            live_ = 0;
        }

        std::size_t count() const { return live_; }

      private:
        struct Slot {
            std::uint64_t id;
            Listener listener;
            bool ended = false;
        };
        std::deque<Slot> slots_;
        std::uint64_t nextId_ = 1;
        std::size_t live_ = 0;
        int raising_ = 0;
        bool hasEnded_ = false;
    };

    static std::vector<Event*>& Registry() {
        static std::vector<Event*> events;
        static const bool registered = (RegisterClassStateReset(&ClearAll), true);
        (void)registered;
        return events;
    }
    static void ClearAll() {
        for (Event* e : Registry()) e->Clear();
    }

    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace engine
