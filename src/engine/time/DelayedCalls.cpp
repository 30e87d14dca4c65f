/*
 * Keeps named delayed calls in one flat list, where cancelling only sets a flag and entries are
 * erased after a pass of due calls, so a callback can cancel without shifting the indices in use.
 */
#include "engine/time/DelayedCalls.h"

#include <utility>

namespace engine {

void DelayedCalls::Schedule(const Component& owner, std::string_view name, double dueTime,
                            std::function<void()> call) {
    calls_.push_back({&owner, std::string(name), dueTime, std::move(call), false});
}

void DelayedCalls::Cancel(const Component& owner, std::string_view name) {
    for (auto& c : calls_) {
        if (c.owner == &owner && c.name == name) c.cancelled = true;
    }
}

void DelayedCalls::CancelAll(const Component& owner) {
    for (auto& c : calls_) {
        if (c.owner == &owner) c.cancelled = true;
    }
}

bool DelayedCalls::IsScheduled(const Component& owner, std::string_view name) const {
    for (const auto& c : calls_) {
        if (!c.cancelled && c.owner == &owner && c.name == name) return true;
    }
    return false;
}

void DelayedCalls::RunDue(double now) {
    // Calls scheduled while this pass runs wait for the next frame's pass.
    const std::size_t count = calls_.size();
    // Due calls run in the order they were scheduled, not by due time.
    for (std::size_t i = 0; i < count; ++i) {
        if (calls_[i].cancelled || calls_[i].dueTime > now) continue;
        // Set before the call runs, so a callback that schedules its own name again adds a new
        // entry, which the erase below keeps.
        calls_[i].cancelled = true;
        auto call = std::move(calls_[i].call);
        call();  // may schedule more, which can move calls_: index again afterwards
    }
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace engine
