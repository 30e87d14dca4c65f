#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/ClassState.h"
#include "engine/events/Subscription.h"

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
    // Room for this many listeners at once: subscribing up to it allocates nothing.
    void Reserve(std::size_t listeners) { listeners_->Reserve(listeners); }
    // Every listener goes; their handles are left ended.
    void Clear() { listeners_->Clear(); }

  private:
    class Listeners final : public Subscription::Source {
      public:
        std::uint64_t Add(Listener listener) {
            // While a raise runs, the running listeners must stay where they are: a new one waits in a
            // deque of its own (which keeps its elements in place) until the outermost raise ends.
            if (raising_ > 0) {
                added_.push_back({nextId_, std::move(listener)});
            } else {
                slots_.push_back({nextId_, std::move(listener)});
            }
            ++live_;
            return nextId_++;
        }

        void Unsubscribe(std::uint64_t id) override {
            Slot* slot = Find(slots_, id);
            if (slot == nullptr) slot = Find(added_, id);
            if (slot == nullptr || slot->ended) return;
            --live_;
            if (raising_ > 0) {
                // The listener may be the one running: it goes after the outermost raise.
                slot->ended = true;
                hasEnded_ = true;
            } else {
                slots_.erase(slots_.begin() + (slot - slots_.data()));
            }
        }

        void Raise(Args... args) {
            ++raising_;
            const std::size_t count = slots_.size();
            const std::size_t waiting = added_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (!slots_[i].ended) slots_[i].listener(args...);
            }
            // Those that subscribed during an outer raise, before this nested one began, hear it.
            for (std::size_t i = 0; i < waiting; ++i) {
                if (!added_[i].ended) added_[i].listener(args...);
            }
            if (--raising_ > 0) return;
            if (hasEnded_) {
                std::erase_if(slots_, [](const Slot& s) { return s.ended; });
                hasEnded_ = false;
            }
            for (Slot& s : added_) {
                if (!s.ended) slots_.push_back(std::move(s));
            }
            added_.clear();
        }

        void Clear() {
            if (raising_ == 0) {
                slots_.clear();
            } else {
                for (Slot& s : slots_) s.ended = true;
                for (Slot& s : added_) s.ended = true;
                hasEnded_ = !slots_.empty();
            }
            live_ = 0;
        }

        void Reserve(std::size_t listeners) {
            if (raising_ == 0) slots_.reserve(listeners);  // a raise walks the slots where they are
        }

        std::size_t count() const { return live_; }

      private:
        struct Slot {
            std::uint64_t id;
            Listener listener;
            bool ended = false;
        };
        // Ids rise in subscription order, and so do the slots of each list.
        template <class List>
        static Slot* Find(List& list, std::uint64_t id) {
            auto it = std::lower_bound(list.begin(), list.end(), id,
                                       [](const Slot& s, std::uint64_t key) { return s.id < key; });
            return it != list.end() && it->id == id ? &*it : nullptr;
        }

        // Kept in a vector, so that room reserved for the listeners stays when they come and go.
        std::vector<Slot> slots_;
        std::deque<Slot> added_;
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
