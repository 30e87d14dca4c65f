/*
 * Shrinks the fragments each frame and hands the object back to its pool when its time is up.
 * Taking it from the pool only activates it; StartDestroyEffect must follow, or Update does
 * nothing.
 */
#include "mine/DestroyedCell.h"

#include <limits>

#include "core/PoolManager.h"
#include "engine/time/Time.h"

namespace {
constexpr engine::Vector3 kVanishedScale{0.05f, 0.05f, 0.05f};
}

void DestroyedCell::StartDestroyEffect() {
    time = 0;
    started = true;
    scale = engine::Vector3::one();
    // The previous use left the fragments shrunk.
    for (engine::Transform* part : cellParts) part->SetLocalScale(engine::Vector3::one());
}

void DestroyedCell::Update() {
    if (!started) return;
    // Qualified because the `time` field hides the base class's time().
    const float dt = this->engine::Component::time().deltaTime();
    time += dt;
    scale = engine::SmoothDamp(scale, kVanishedScale, velocity, cellVanishTime,
                               std::numeric_limits<float>::infinity(), dt);
    for (engine::Transform* part : cellParts) part->SetLocalScale(scale);
    if (time > cellVanishTime) PoolManager::ReturnedToPool(this);
}

void DestroyedCell::OnReturnedToPool() {
    gameObject().SetActive(false);
    // Keeps Update idle until the next StartDestroyEffect.
    started = false;
}

void DestroyedCell::OnTakeFromPool() {
    gameObject().SetActive(true);
}
