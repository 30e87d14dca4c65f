/*
 * Builds the tables an Animator plays from: parameters, states and transitions, each appended in
 * call order and referred to by index. States and parameters must be added before the transitions
 * that name them. An add that fails a check logs an error, returns false and leaves the tables
 * unchanged.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

bool AnimatorController::NameIsFree(std::string_view kind, std::string_view name) const {
    if (name.empty()) {
        Log::Error(std::string("Animator ") + std::string(kind) + " needs a name");
        return false;
    }
    // Parameters and states share one name space, so that a name always means one thing.
    const AnimatorHash hash = AnimatorStringToHash(name);
    // Compares hashes rather than text, because lookups go by hash alone: of two names with one
    // hash, the second could never be found.
    if (FindParameter(hash) >= 0 || FindState(hash) >= 0) {
        Log::Error("Animator name '" + std::string(name) + "' is taken (or its hash is)");
        return false;
    }
    return true;
}

bool AnimatorController::AddBool(std::string_view name, bool defaultValue) {
    if (!NameIsFree("parameter", name)) return false;
    parameters_.push_back({AnimatorStringToHash(name), std::string(name), defaultValue});
    return true;
}

bool AnimatorController::AddState(std::string_view name, float lengthSeconds, bool loop) {
    if (!NameIsFree("state", name)) return false;
    // The animator multiplies and divides by this length, so zero, negative, infinite and NaN
    // values are refused.
    if (!(std::isfinite(lengthSeconds) && lengthSeconds > 0.0f)) {
        Log::Error("Animator state '" + std::string(name) + "' needs a positive length");
        return false;
    }
    // The first state added gets index 0, the one an Animator enters when it is given the
    // controller.
    states_.push_back({AnimatorStringToHash(name), std::string(name), lengthSeconds, loop});
    return true;
}

bool AnimatorController::AddTransition(std::string_view from, std::string_view to, std::string_view parameter,
                                       bool value) {
    const int fromIndex = FindState(AnimatorStringToHash(from));
    const int toIndex = FindState(AnimatorStringToHash(to));
    const int parameterIndex = FindParameter(AnimatorStringToHash(parameter));
    if (fromIndex < 0 || toIndex < 0 || parameterIndex < 0) {
        Log::Error("Animator transition " + std::string(from) + " -> " + std::string(to) + " on '" +
                   std::string(parameter) + "' names an unknown state or parameter");
        return false;
    }
    // It would enter its state again every frame the condition holds; Play restarts a state.
    if (fromIndex == toIndex) {
        Log::Error("Animator transition from '" + std::string(from) + "' to itself");
        return false;
    }
    // Names become indexes here, so a step compares plain integers. With Idle as state 0, Walk as
    // state 1 and Moving as parameter 0, Idle to Walk on true is stored as 0, 1, 0, true. The way
    // back needs its own transition on false.
    transitions_.push_back({fromIndex, toIndex, parameterIndex, value});
    return true;
}

int AnimatorController::FindParameter(AnimatorHash hash) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

// Returns the position in insertion order, or -1 if there is none. Entries are only appended, so
// an index held by a transition keeps its meaning as more states are added.
int AnimatorController::FindState(AnimatorHash hash) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace engine
