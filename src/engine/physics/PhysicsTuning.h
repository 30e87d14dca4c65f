#pragma once

#include <cstdint>

#include "engine/physics/PhysicsWorld.h"

// The numbers behind the world's rules, in one place: every part of the world reads some of them, and
// tuning one should not mean hunting through the parts.
namespace engine::physics_detail {

constexpr float kFixedStep = PhysicsWorld::kFixedStep;
// Steps an object stays in the work after the last moving body was near it (or it last moved itself),
// so that a body hovering at the edge of another's reach does not make it leave and join every step.
constexpr std::uint32_t kIdleSteps = 30;
// Steps an awake body in Bullet stays there once nothing it could meet is near, before it flies.
constexpr std::uint32_t kAloneSteps = 3;
// Around a moving body, what it could reach within a step besides its own speed.
constexpr float kReach = 0.08f;
// Boxes this close count as touching.
constexpr float kTouch = 0.02f;
// Two bodies whose speeds differ by less than this (m/s) move alike.
constexpr float kTogether = 1e-3f;
// A body coming at a resting one wakes it before they meet when the hit could change the resting body's
// speed by more than this (momentum over its mass). Slower contacts treat it as fixed: a piece settling
// beside or on top of resting ones leaves them at rest.
constexpr float kWakeSpeed = 1.5f;
// A body slower than these for kRestSeconds comes to rest, on its own: Bullet would wait until every body it
// touches is as slow, and pieces landing one after another on a covered floor would keep all of it awake.
constexpr float kRestLinearSpeed = 0.2f;
constexpr float kRestAngularSpeed = 0.5f;
constexpr float kRestSeconds = 0.5f;
// A body in Bullet that has stayed within kStillDrift of one place, turned by less than kStillTurn (radians),
// for kStillSteps lies still: it rests, however its contacts jitter. Falling from rest moves it further than
// that within the steps, so nothing in the air stops there.
constexpr std::uint32_t kStillSteps = 10;
constexpr float kStillDrift = 0.005f;
constexpr float kStillTurn = 0.05f;
// A body whose top sank by more than this (or that drifted) wakes what lies on it, which would hang there.
constexpr float kSettleDrop = 0.001f;
// Half extent up to which a box goes to the fine grid (pieces) rather than the coarse one (cells).
constexpr float kSmallHalfExtent = 0.5f;
constexpr float kFineCell = 0.5f;
constexpr float kCoarseCell = 4.0f;
constexpr float kFriction = 0.6f;
constexpr float kRestitution = 0.3f;
constexpr float kAngularDamping = 0.05f;
constexpr int kSolverIterations = 5;
constexpr float kMaxRayLength = 1e6f;

}  // namespace engine::physics_detail
