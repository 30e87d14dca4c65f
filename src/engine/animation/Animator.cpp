/*
 * Runs a small state machine over a shared, read-only controller, while the current parameter
 * values, state and time belong to each animator. Setters only store values; the late update's
 * Advance acts on them, by holding a just-entered state, taking one transition or adding time, and
 * then poses the rigs. Every state change goes through Enter, which keeps the index, the time and
 * the hold flag in agreement.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
// Gives 'Walk' in quotes when the caller had a name, or "with hash 42" when it had only the hash
// 42.
std::string Describe(AnimatorHash id, std::string_view name) {
    std::string text;
    if (name.empty()) {
        text.append("with hash ").append(std::to_string(id));
    } else {
        text.append(1, '\'').append(name).append(1, '\'');
    }
    return text;
}
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Everything tied to the old controller is dropped first, since parameter and state indexes
    // mean nothing in another one. With a null controller the animator stays without a state.
    bools_.clear();
    state_ = -1;
    stateTime_ = 0.0;
    holdOneStep_ = false;
    if (!controller_) return;
    // Filled in the controller's order, so an index from FindParameter is also the index into
    // bools_.
    for (const auto& parameter : controller_->parameters()) bools_.push_back(parameter.defaultValue ? 1 : 0);
    if (!controller_->states().empty()) Enter(0, 0.0);
}

// Having no controller counts as an unknown parameter: it warns and returns -1, which setters
// ignore and getters report as false.
int Animator::FindParameterOrWarn(AnimatorHash id, std::string_view name) const {
    const int index = controller_ ? controller_->FindParameter(id) : -1;
    if (index < 0) Log::Warning("Animator parameter " + Describe(id, name) + " does not exist");
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = FindParameterOrWarn(AnimatorStringToHash(name), name); i >= 0) {
        bools_[static_cast<std::size_t>(i)] = value ? 1 : 0;
    }
}

void Animator::SetBool(AnimatorHash id, bool value) {
    if (const int i = FindParameterOrWarn(id, {}); i >= 0)
        bools_[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = FindParameterOrWarn(AnimatorStringToHash(name), name);
    return i >= 0 && bools_[static_cast<std::size_t>(i)] != 0;
}

bool Animator::GetBool(AnimatorHash id) const {
    const int i = FindParameterOrWarn(id, {});
    return i >= 0 && bools_[static_cast<std::size_t>(i)] != 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    const int state = controller_ ? controller_->FindState(AnimatorStringToHash(stateName)) : -1;
    if (state < 0) {
        Log::Warning("Animator state " + Describe(AnimatorStringToHash(stateName), stateName) +
                     " could not be found");
        return;
    }
    PlayIndex(state, layer, normalizedTime);
}

void Animator::Play(AnimatorHash stateId, int layer, float normalizedTime) {
    const int state = controller_ ? controller_->FindState(stateId) : -1;
    if (state < 0) {
        Log::Warning("Animator state " + Describe(stateId, {}) + " could not be found");
        return;
    }
    PlayIndex(state, layer, normalizedTime);
}

void Animator::PlayIndex(int state, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        Log::Warning("Animator has no layer " + std::to_string(layer));
        return;
    }
    // NaN or infinity would stay in stateTime_ through every later addition, so such a start
    // becomes 0.
    Enter(state, std::isfinite(normalizedTime) ? normalizedTime : 0.0);
}

void Animator::Enter(int state, double normalizedTime) {
    state_ = state;
    const auto& s = controller_->states()[static_cast<std::size_t>(state)];
    // Stored in seconds: 0.5 in a state of length 4 starts at 2. The value is not wrapped, so 1.5
    // starts at 6, in the second cycle.
    stateTime_ = normalizedTime * s.length;
    if (!s.loop) stateTime_ = std::max(stateTime_, 0.0);
    holdOneStep_ = true;
}

float Animator::GetNormalizedTime() const {
    if (state_ < 0) return 0.0f;
    // The controller accepts positive lengths only, so the divisor is never zero.
    return static_cast<float>(stateTime_ / controller_->states()[static_cast<std::size_t>(state_)].length);
}

float Animator::GetCyclePhase() const {
    if (state_ < 0) return 0.0f;
    const auto& s = controller_->states()[static_cast<std::size_t>(state_)];
    const double normalized = stateTime_ / s.length;
    // Enter and Advance keep the time of a state that does not loop at 0 or above, so only the
    // upper end needs a limit.
    if (!s.loop) return static_cast<float>(std::min(normalized, 1.0));
    // Floor rounds downwards, so playing backwards works too: 2.25 gives 0.25 and -0.25 gives
    // 0.75.
    const double phase = normalized - std::floor(normalized);
    // A value a hair below a whole number rounds up to 1.0 as a float: that is the next cycle's start.
    const auto result = static_cast<float>(phase);
    return result < 1.0f ? result : 0.0f;
}

AnimatorHash Animator::GetCurrentStateHash() const {
    return state_ < 0 ? 0 : controller_->states()[static_cast<std::size_t>(state_)].hash;
}

// Transitions are tried in the order they were added, so the earlier one wins when several
// conditions hold. At most one is taken per call, so a chain of states needs a step for each link.
bool Animator::TryTransition() {
    for (const auto& t : controller_->transitions()) {
        if (t.from != state_) continue;
        if ((bools_[static_cast<std::size_t>(t.parameter)] != 0) != t.value) continue;
        Enter(t.to, 0.0);
        return true;
    }
    return false;
}

void Animator::Advance(float deltaTime) {
    if (state_ >= 0) {
        // The held step skips transitions as well as time, so a state entered by Play is posed
        // once even if a condition to leave it already holds.
        if (holdOneStep_) {
            holdOneStep_ = false;
        } else if (TryTransition()) {
            holdOneStep_ = false;  // shown at its start in this step, which is the one that entered it
        } else {
            // With deltaTime 0.5 and speed 2 the state moves on by 1 second; at speed -2 it moves
            // back by 1, and a state that does not loop stops at 0.
            const double step = static_cast<double>(deltaTime) * static_cast<double>(speed);
            // An endless speed (a zero duration divided into a clip) would leave no time to show.
            if (std::isfinite(step)) {
                stateTime_ += step;
                if (!controller_->states()[static_cast<std::size_t>(state_)].loop) {
                    stateTime_ = std::max(stateTime_, 0.0);
                }
            }
        }
    }
    // Rigs are posed even without a state. The index and the size are read anew each round, so a
    // rig attached from within ApplyPose is posed in this step too, even if the vector
    // reallocates.
    for (std::size_t i = 0; i < rigs_.size(); ++i) rigs_[i]->ApplyPose(*this);
}

void Animator::AttachRig(AnimatedRig& rig) {
    // A second attach of the same rig is ignored; otherwise it would be posed twice per step and
    // its place in the order would be unclear.
    if (std::find(rigs_.begin(), rigs_.end(), &rig) == rigs_.end()) rigs_.push_back(&rig);
}

void Animator::DetachRig(AnimatedRig& rig) {
    std::erase(rigs_, &rig);
}

void Animator::LateUpdate() {
    Advance(time().deltaTime());
}

void Animator::OnDestroy() {
    // The rigs are not owned: only the pointers are dropped, and a later Advance poses nothing.
    rigs_.clear();
}

}  // namespace engine
