/*
 * Sprites are not stepped from frame to frame: Spawn stamps a slot with its start time, SampleAt
 * derives position, size and alpha from the age, and Update only retires those whose duration has
 * passed.
 */
#include "engine/effects/EffectSprites.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

namespace engine {

EffectSprites::Sprite& EffectSprites::Spawn() {
    Sprite* slot = &sprites_[0];
    for (Sprite& s : sprites_) {
        if (!s.live) {
            slot = &s;
            break;
        }
        if (s.startTime < slot->startTime) slot = &s;
    }
    // Must precede the reset below, which clears the flag; taking over a live sprite leaves the
    // count unchanged.
    if (!slot->live) ++live_;
    *slot = Sprite{};
    slot->live = true;
    slot->startTime = time().time();
    return *slot;
}

EffectSprites::Sample EffectSprites::SampleAt(const Sprite& s, float now) const {
    const float age = std::max(now - s.startTime, 0.0f);
    const float t = Clamp01(age / std::max(s.duration, 0.01f));
    Sample sample;
    if (s.toTarget) {
        // Slow at both ends: t = 0.25 gives 0.0625 * 2.5, about 0.16 of the way.
        const float eased = t * t * (3 - 2 * t);
        sample.position = s.position + (s.target - s.position) * eased;
    } else {
        sample.position = s.position + s.velocity * age + Vector3{0, -0.5f * s.gravity * age * age, 0};
    }
    sample.size = s.startSize + (s.endSize - s.startSize) * t;
    // At fadeFrom 0.4, t = 0.7 gives a fade of 0.5; from 1 up there is no fade, which also avoids
    // dividing by zero.
    const float fade = s.fadeFrom < 1 ? Clamp01((t - s.fadeFrom) / (1 - s.fadeFrom)) : 0;
    sample.alpha = s.color.a * (1 - fade);
    return sample;
}

void EffectSprites::Update() {
    if (live_ == 0) return;
    const float now = time().time();
    for (Sprite& s : sprites_) {
        if (s.live && now - s.startTime >= s.duration) {
            s.live = false;
            --live_;
        }
    }
}

void EffectSprites::OnDisable() {
    for (Sprite& s : sprites_) s.live = false;
    live_ = 0;
}

}  // namespace engine
