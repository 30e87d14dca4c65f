#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A store of inactive objects with four actions: create, on-take, on-return and on-discard. Take reuses
// the most recently returned object (last in, first out) and creates one only when the store is empty;
// Return keeps at most maxSize objects and discards the rest. The store does not check for double returns.
template <class T>
class ObjectPool {
  public:
    struct Actions {
        std::function<T()> create;
        std::function<void(T)> onTake;
        std::function<void(T)> onReturn;
        std::function<void(T)> onDiscard;
        // Optional: stored objects that fail it (destroyed elsewhere meanwhile) are dropped, not handed out.
        std::function<bool(const T&)> isUsable;
    };

    ObjectPool(Actions actions, std::size_t initialCapacity, std::size_t maxSize)
        : actions_(std::move(actions)), maxSize_(maxSize) {
        store_.reserve(initialCapacity);
    }

    T Take() {
        while (!store_.empty()) {
            T item = std::move(store_.back());
            store_.pop_back();
            if (actions_.isUsable && !actions_.isUsable(item)) continue;
            if (actions_.onTake) actions_.onTake(item);
            return item;
        }
        T item = actions_.create();
        ++created_;
        if (actions_.onTake) actions_.onTake(item);
        return item;
    }

    void Return(T item) {
        if (actions_.onReturn) actions_.onReturn(item);
        if (store_.size() < maxSize_) {
            store_.push_back(std::move(item));
        } else if (actions_.onDiscard) {
            actions_.onDiscard(item);
        }
    }

    // Creates objects into the store until it holds `count` (at most maxSize): made ahead, at a moment that
    // can afford it, they are not made in the frame that first needs them.
    void Fill(std::size_t count) {
        if (count > maxSize_) count = maxSize_;
        while (store_.size() < count) {
            T item = actions_.create();
            ++created_;
            Return(std::move(item));
        }
    }

    std::size_t inactiveCount() const { return store_.size(); }
    std::size_t createdCount() const { return created_; }
    std::size_t maxSize() const { return maxSize_; }

  private:
    Actions actions_;
    std::vector<T> store_;
    std::size_t maxSize_;
    std::size_t created_ = 0;
};

}  // namespace engine
