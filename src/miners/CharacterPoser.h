#pragma once

#include <memory>

#include "engine/animation/Animator.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}  // namespace engine

// The jointed parts of a miner's figure, each a child transform. The figure faces its local +z with
// +x to its right; every joint turns about the x axis of its parent (positive tips forward down).
struct CharacterParts {
    engine::Transform* body = nullptr;  // torso, pivot at the hips; carries the head and arms
    engine::Transform* head = nullptr;
    engine::Transform* leftArm = nullptr;  // pivot at the shoulder, hanging down (-y) at rest
    engine::Transform* rightArm = nullptr;
    engine::Transform* leftLeg = nullptr;  // pivot at the hip
    engine::Transform* rightLeg = nullptr;
    engine::Transform* pickaxe =
        nullptr;  // grip in the right hand; its forward runs along the handle to the head
    engine::Transform* pickaxeHead = nullptr;  // a mark where the tool meets the ground (not posed)
};

// Builds the default parts under `root` (feet at the root's origin, about 1.4 units tall) and returns them.
// Models hang under the parts; the pickaxe grip takes the tool models.
CharacterParts BuildCharacterParts(engine::GameObject& root);

// Joint angles in degrees (about each part's parent x axis) and the body's lift, for one moment of a motion.
struct CharacterPose {
    float body = 0.0f;  // lean: positive forward
    float bodyLift = 0.0f;
    float head = 0.0f;
    float leftArm = 0.0f;  // negative raises the arm forwards
    float rightArm = 0.0f;
    float leftLeg = 0.0f;
    float rightLeg = 0.0f;
    float pickaxe = 0.0f;  // wrist: the tool's turn against the arm
};

// Poses a character's parts from its animator after every animator step: a walk cycle in the walk state, a
// pickaxe swing in the swing state, a standing pose in any other. Only the parts' local rotations (and the
// body's height) change, relative to their rest values, which are taken at the first pose.
class CharacterPoser : public engine::Component, public engine::AnimatedRig {
  public:
    CharacterParts parts;  // scene-configured
    // Scene-configured: the fraction of the swing (after the pickaxe is over the shoulder, at 0.4) at which
    // it is at its lowest, meeting the ground in front: where the character's work lands.
    float strikePhase = 0.7f;
    engine::AnimatorHash walkState = engine::AnimatorStringToHash("Walk");
    engine::AnimatorHash swingState = engine::AnimatorStringToHash("Mine4");
    float legSwing = 30.0f;  // degrees either way in the walk
    float armSwing = 25.0f;
    float bodyBob = 0.04f;  // units the body rises twice per walk cycle
    // False where nothing draws the game: the parts stay as they are (the animator steps as ever).
    bool shown = true;

    // The pose at a phase (0 to 1, one cycle); both motions loop without a jump.
    static CharacterPose SwingPose(float phase, float strikePhase);
    CharacterPose WalkPose(float phase) const;
    static CharacterPose StandPose();

    // The animator to follow; without one set by the time of the creation step, the one on this object.
    void SetAnimator(engine::Animator* animator);
    void ApplyPose(const engine::Animator& animator) override;
    // Sets the parts to a pose, relative to their rest values.
    void Pose(const CharacterPose& pose);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Rest {
        engine::Quaternion rotation;
        engine::Vector3 position;
    };
    void TakeRest();

    std::weak_ptr<engine::Animator> animator_;
    bool awake_ = false;
    bool bound_ = false;  // attached to animator_
    bool restTaken_ = false;
    Rest body_{}, head_{}, leftArm_{}, rightArm_{}, leftLeg_{}, rightLeg_{}, pickaxe_{};
};
