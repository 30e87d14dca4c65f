#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/scene/Component.h"

namespace engine {

class Animator;

// Something posed from an animator right after each of its steps, such as a character's parts.
class AnimatedRig {
  public:
    virtual void ApplyPose(const Animator& animator) = 0;

  protected:
    ~AnimatedRig() = default;
};

// Plays a controller on one character: its boolean parameters, the current state and the time in it.
//
// Once per frame (in its late frame update, after every frame update has set parameters and speed) the
// animator takes one step: the first transition of the current state whose condition holds switches the
// state, otherwise the state's time moves on by deltaTime * speed; then the attached rigs are posed. A state
// is shown at its start time in the step that enters it (by a transition or by Play) and moves on from the
// next step, so a character that enters or restarts a state in its frame update stays in step with it.
//
// There is one layer. Names are hashed (see AnimatorStringToHash); an unknown name is logged as a warning
// and ignored.
class Animator : public Component {
  public:
    static constexpr AnimatorHash StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    // Playback speed: 1 plays a state's length in that many seconds, 0 freezes, a negative value plays back.
    float speed = 1.0f;

    // Takes the parameters' default values and enters the first state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    void SetBool(std::string_view name, bool value);
    void SetBool(AnimatorHash id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(AnimatorHash id) const;

    // Enters the state (again, if it is the current one) at normalizedTime * its length. Layer -1 means the
    // first layer, the only one there is.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(AnimatorHash stateId, int layer = -1, float normalizedTime = 0.0f);

    // Time in the current state in units of its length: 0 at its start, passing 1.0 at the end of the first
    // cycle, 2.0 at the end of the second (a state that does not loop goes on counting while it holds its
    // end). 0 without a state.
    float GetNormalizedTime() const;
    // Where in its current cycle the state is, from 0 to 1: the fraction of the normalised time for a looping
    // state, the normalised time held at 1 for one that does not loop.
    float GetCyclePhase() const;
    // The current state's hash, or 0 without a state.
    AnimatorHash GetCurrentStateHash() const;
    bool IsInState(std::string_view stateName) const { return IsInState(AnimatorStringToHash(stateName)); }
    bool IsInState(AnimatorHash stateId) const { return state_ >= 0 && GetCurrentStateHash() == stateId; }

    // One step by deltaTime * speed, then the rigs are posed. The late frame update calls it.
    void Advance(float deltaTime);

    // Rigs posed after every step, in the order attached. A rig detaches itself before it goes away.
    void AttachRig(AnimatedRig& rig);
    void DetachRig(AnimatedRig& rig);

  protected:
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    void Enter(int state, double normalizedTime);
    bool TryTransition();
    int FindParameterOrWarn(AnimatorHash id, std::string_view name) const;
    void PlayIndex(int state, int layer, float normalizedTime);

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<unsigned char> bools_;  // one per controller parameter
    int state_ = -1;
    double stateTime_ = 0.0;    // seconds into the current state at speed 1, not wrapped
    bool holdOneStep_ = false;  // the state was just entered: the next step shows it where it is
    std::vector<AnimatedRig*> rigs_;
};

}  // namespace engine
