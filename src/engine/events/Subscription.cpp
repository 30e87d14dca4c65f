/*
 * Moves and ends listener handles; a handle moved from or reset has an empty source, so ending it
 * again does nothing.
 */
#include "engine/events/Subscription.h"

#include <utility>

namespace engine {

Subscription::Subscription(Subscription&& other) noexcept
    : source_(std::exchange(other.source_, {})), id_(other.id_) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Otherwise the listener held so far would stay subscribed with no handle left to end it.
        Reset();
        source_ = std::exchange(other.source_, {});
        id_ = other.id_;
    }
    return *this;
}

void Subscription::Reset() {
    if (const std::shared_ptr<Source> source = source_.lock()) source->Unsubscribe(id_);
    source_.reset();
}

}  // namespace engine
