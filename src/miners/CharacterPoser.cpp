#include "miners/CharacterPoser.h"

#include <array>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using engine::Animator;
using engine::AnimatorHash;
using engine::GameObject;
using engine::kPi;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The swing, from the ready pose (pickaxe held forward) up over the shoulder, down to the strike and back.
// Every joint moves between the same keys with an ease that stops at each key, so the strike key is an
// exact extreme of every joint and of the pickaxe's pitch (body + arm + wrist: -85, -200, -35, -85).
struct SwingKey {
    float phase;
    CharacterPose pose;
};
constexpr CharacterPose kReady{5.0f, 0.0f, 0.0f, -80.0f, -80.0f, -8.0f, 8.0f, -10.0f};
constexpr float kOverShoulderPhase = 0.40f;
constexpr CharacterPose kOverShoulder{-10.0f, 0.0f, 5.0f, -160.0f, -160.0f, -8.0f, 8.0f, -30.0f};
constexpr CharacterPose kStrike{20.0f, 0.0f, 10.0f, -55.0f, -55.0f, -8.0f, 8.0f, 0.0f};

// Carried over the shoulder while walking or standing.
constexpr float kCarryArm = -30.0f;
constexpr float kCarryWrist = -120.0f;

float Ease(float u) {
    return 0.5f - 0.5f * std::cos(kPi * u);
}

CharacterPose Mix(const CharacterPose& a, const CharacterPose& b, float t) {
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    return {mix(a.body, b.body),         mix(a.bodyLift, b.bodyLift), mix(a.head, b.head),
            mix(a.leftArm, b.leftArm),   mix(a.rightArm, b.rightArm), mix(a.leftLeg, b.leftLeg),
            mix(a.rightLeg, b.rightLeg), mix(a.pickaxe, b.pickaxe)};
}

float Wrap01(float phase) {
    if (!std::isfinite(phase)) return 0.0f;
    const float wrapped = phase - std::floor(phase);
    return wrapped < 1.0f ? wrapped : 0.0f;
}

Transform& AddPart(GameObject& parent, const char* name, Vector3 localPosition) {
    Transform& part = parent.scene().CreateGameObject(name, &parent.transform()).transform();
    part.SetLocalPosition(localPosition);
    return part;
}

}  // namespace

CharacterParts BuildCharacterParts(GameObject& root) {
    CharacterParts parts;
    parts.body = &AddPart(root, "Body", {0.0f, 0.55f, 0.0f});
    parts.head = &AddPart(parts.body->gameObject(), "Head", {0.0f, 0.45f, 0.0f});
    parts.leftArm = &AddPart(parts.body->gameObject(), "LeftArm", {-0.2f, 0.38f, 0.0f});
    parts.rightArm = &AddPart(parts.body->gameObject(), "RightArm", {0.2f, 0.38f, 0.0f});
    parts.leftLeg = &AddPart(root, "LeftLeg", {-0.12f, 0.45f, 0.0f});
    parts.rightLeg = &AddPart(root, "RightLeg", {0.12f, 0.45f, 0.0f});
    parts.pickaxe = &AddPart(parts.rightArm->gameObject(), "Pickaxe", {0.0f, -0.35f, 0.0f});
    // The handle continues the arm: the grip's forward points down the arm.
    parts.pickaxe->SetLocalRotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
    // The head of the tool, where it meets the ground at the strike.
    parts.pickaxeHead = &AddPart(parts.pickaxe->gameObject(), "PickaxeHead", {0.0f, 0.0f, 0.75f});
    return parts;
}

CharacterPose CharacterPoser::SwingPose(float phase, float strikePhase) {
    const std::array<SwingKey, 4> swing{{
        {0.0f, kReady},
        {kOverShoulderPhase, kOverShoulder},
        {strikePhase, kStrike},
        {1.0f, kReady},
    }};
    const float p = Wrap01(phase);
    std::size_t k = 0;
    while (k + 2 < swing.size() && p >= swing[k + 1].phase) ++k;
    const SwingKey& a = swing[k];
    const SwingKey& b = swing[k + 1];
    return Mix(a.pose, b.pose, Ease((p - a.phase) / (b.phase - a.phase)));
}

CharacterPose CharacterPoser::WalkPose(float phase) const {
    const float angle = 2.0f * kPi * Wrap01(phase);
    const float stride = std::sin(angle);
    CharacterPose pose;
    pose.body = 6.0f;
    pose.head = -3.0f;
    // Highest while the legs pass each other, lowest at full stride: two bobs per cycle.
    pose.bodyLift = bodyBob * 0.5f * (1.0f + std::cos(2.0f * angle));
    pose.leftLeg = legSwing * stride;
    pose.rightLeg = -legSwing * stride;
    pose.leftArm = -armSwing * stride;
    pose.rightArm = kCarryArm + 0.4f * armSwing * stride;  // the pickaxe hand swings less
    pose.pickaxe = kCarryWrist;
    return pose;
}

CharacterPose CharacterPoser::StandPose() {
    CharacterPose pose;
    pose.rightArm = kCarryArm;
    pose.pickaxe = kCarryWrist;
    return pose;
}

void CharacterPoser::SetAnimator(Animator* animator) {
    if (bound_) {
        if (auto old = animator_.lock()) old->DetachRig(*this);
        bound_ = false;
    }
    animator_.reset();
    if (animator != nullptr) animator_ = std::static_pointer_cast<Animator>(animator->shared_from_this());
    // Before the creation step it only remembers: a poser that never wakes never goes away with a call.
    if (awake_) {
        if (auto a = animator_.lock()) {
            a->AttachRig(*this);
            bound_ = true;
        }
    }
}

void CharacterPoser::Awake() {
    awake_ = true;
    if (animator_.expired()) {
        SetAnimator(gameObject().GetComponent<Animator>());
    } else {
        SetAnimator(animator_.lock().get());
    }
}

void CharacterPoser::OnDestroy() {
    SetAnimator(nullptr);
}

void CharacterPoser::ApplyPose(const Animator& animator) {
    if (!shown || !IsActiveAndEnabled()) return;
    const AnimatorHash state = animator.GetCurrentStateHash();
    if (state != 0 && state == swingState) {
        Pose(SwingPose(animator.GetCyclePhase(), strikePhase));
    } else if (state != 0 && state == walkState) {
        Pose(WalkPose(animator.GetCyclePhase()));
    } else {
        Pose(StandPose());
    }
}

void CharacterPoser::TakeRest() {
    auto take = [](Transform* part, Rest& rest) {
        if (part != nullptr) rest = {part->localRotation(), part->localPosition()};
    };
    take(parts.body, body_);
    take(parts.head, head_);
    take(parts.leftArm, leftArm_);
    take(parts.rightArm, rightArm_);
    take(parts.leftLeg, leftLeg_);
    take(parts.rightLeg, rightLeg_);
    take(parts.pickaxe, pickaxe_);
    restTaken_ = true;
}

void CharacterPoser::Pose(const CharacterPose& pose) {
    if (!restTaken_) TakeRest();
    auto turn = [](Transform* part, const Rest& rest, float degrees) {
        if (part != nullptr) part->SetLocalRotation(Quaternion::Euler(degrees, 0.0f, 0.0f) * rest.rotation);
    };
    turn(parts.body, body_, pose.body);
    turn(parts.head, head_, pose.head);
    turn(parts.leftArm, leftArm_, pose.leftArm);
    turn(parts.rightArm, rightArm_, pose.rightArm);
    turn(parts.leftLeg, leftLeg_, pose.leftLeg);
    turn(parts.rightLeg, rightLeg_, pose.rightLeg);
    turn(parts.pickaxe, pickaxe_, pose.pickaxe);
    if (parts.body != nullptr)
        parts.body->SetLocalPosition(body_.position + Vector3{0.0f, pose.bodyLift, 0.0f});
}
