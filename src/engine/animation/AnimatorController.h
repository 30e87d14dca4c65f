#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Parameters and states are found by a hash of their name, so that a lookup with a literal in a frame
// neither allocates nor compares strings. The hash is 32-bit FNV-1a.
using AnimatorHash = std::uint32_t;

constexpr AnimatorHash AnimatorStringToHash(std::string_view name) {
    AnimatorHash hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

// What an animator plays: named boolean parameters, states with a length and looping, and transitions
// that switch state when a parameter takes a value. Built once at setup and shared (read-only) by every
// character made from the same template.
class AnimatorController {
  public:
    struct Parameter {
        AnimatorHash hash;
        std::string name;
        bool defaultValue;
    };
    struct State {
        AnimatorHash hash;
        std::string name;
        float length;  // seconds of one cycle at speed 1
        bool loop;     // a looping state starts over at its end; another one stays at its end
    };
    struct Transition {
        int from;  // state indexes
        int to;
        int parameter;  // parameter index
        bool value;     // fires when the parameter has this value
    };

    // Each returns false and logs an error when the setup is wrong: an empty or taken name (or one whose hash
    // is taken), a length that is not a positive number, an unknown name, a transition to its own state.
    bool AddBool(std::string_view name, bool defaultValue = false);
    // The first state added is the one the animator starts in.
    bool AddState(std::string_view name, float lengthSeconds, bool loop = true);
    // A state's transitions are tried in the order they were added; at most one fires per step.
    bool AddTransition(std::string_view from, std::string_view to, std::string_view parameter, bool value);

    // Index, or -1 when there is none.
    int FindParameter(AnimatorHash hash) const;
    int FindState(AnimatorHash hash) const;

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }

  private:
    bool NameIsFree(std::string_view kind, std::string_view name) const;

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
};

}  // namespace engine
