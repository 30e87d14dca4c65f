#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

// Delayed calls by name: a call fires once, on the first frame whose time is at or after its due time.
class DelayedCalls {
  public:
    DelayedCalls() { calls_.reserve(64); }

    void Schedule(const Component& owner, std::string_view name, double dueTime, std::function<void()> call);
    void Cancel(const Component& owner, std::string_view name);
    void CancelAll(const Component& owner);
    bool IsScheduled(const Component& owner, std::string_view name) const;
    void RunDue(double now);

  private:
    struct Call {
        const Component* owner;
        std::string name;
        double dueTime;  // scene time
        std::function<void()> call;
        bool cancelled;
    };
    std::vector<Call> calls_;
};

}  // namespace engine
