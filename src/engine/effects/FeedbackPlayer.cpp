#include "engine/effects/FeedbackPlayer.h"

#include <algorithm>

#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {
FeedbackPlayer::FeedbackPlayer() {
    // Room for any price the game shows, so that playing allocates nothing.
    floatingText.text.reserve(32);
    for (LiveText& t : texts_) t.text.reserve(32);
    SleepUpdates();  // until a text is in the air
}

bool FeedbackPlayer::MergeIntoNewest(float now) {
    const FloatingText& effect = floatingText;
    if (effect.mergeWithin <= 0 || effect.writeSum == nullptr || liveTexts_ == 0) return false;
    LiveText* newest = nullptr;
    for (LiveText& t : texts_) {
        if (t.live && (newest == nullptr || t.startTime > newest->startTime)) newest = &t;
    }
    // Past the first part of its rise a text is read already: the next play starts a new one.
    constexpr float kMergingPart = 0.6f;
    if (newest == nullptr || now - newest->lastPlayTime > effect.mergeWithin ||
        now - newest->startTime > effect.duration * kMergingPart)
        return false;
    newest->sum += effect.value;
    newest->lastPlayTime = now;
    effect.writeSum(newest->text, newest->sum);
    return true;
}

void FeedbackPlayer::PlayFeedbacks() {
    ++playCount_;
    const float now = time().time();
    if (MergeIntoNewest(now)) return;
    LiveText* slot = &texts_[0];
    for (LiveText& t : texts_) {
        if (!t.live) {
            slot = &t;
            break;
        }
        if (t.startTime < slot->startTime) slot = &t;
    }
    slot->text.assign(floatingText.text);
    slot->origin = transform().position() + floatingText.offset;
    slot->direction = floatingText.direction;
    if (floatingText.randomDriftX > 0)
        slot->direction.x += random().Range(-floatingText.randomDriftX, floatingText.randomDriftX);
    slot->startTime = now;
    slot->lastPlayTime = now;
    slot->sum = floatingText.value;
    if (!slot->live) ++liveTexts_;
    slot->live = true;
    StartShowing();
}

FeedbackPlayer::TextSample FeedbackPlayer::Sample(const LiveText& text, float now) const {
    const float duration = std::max(floatingText.duration, 0.01f);
    const float t = Clamp01((now - text.startTime) / duration);
    // Eases out: quick at first, settling at the end, and fades over the second half.
    const float travel = 1 - (1 - t) * (1 - t);
    const float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
    return {text.origin + text.direction * travel, Clamp01(alpha)};
}

void FeedbackPlayer::Update() {
    const float now = time().time();
    for (LiveText& t : texts_) {
        if (t.live && now - t.startTime >= floatingText.duration) {
            t.live = false;
            --liveTexts_;
        }
    }
    if (liveTexts_ == 0) StopShowing();
}

// Texts played while it was quiet show from now on.
void FeedbackPlayer::OnEnable() {
    if (liveTexts_ > 0) StartShowing();
}

// A player that stops being drawn drops its texts: they would not come back where they were.
void FeedbackPlayer::OnDisable() {
    for (LiveText& t : texts_) t.live = false;
    liveTexts_ = 0;
    StopShowing();
}

void FeedbackPlayer::StartShowing() {
    WakeUpdates();
    if (showing_ || !IsActiveAndEnabled()) return;
    showing_ = true;
    scene().showingFeedback_.push_back(this);
}

void FeedbackPlayer::StopShowing() {
    SleepUpdates();
    if (!showing_) return;
    showing_ = false;
    std::erase(scene().showingFeedback_, this);
}

}  // namespace engine
