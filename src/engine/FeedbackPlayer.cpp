#include "engine/FeedbackPlayer.h"

#include <algorithm>

#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {
FeedbackPlayer::FeedbackPlayer() {
    // Room for any price the game shows, so that playing allocates nothing.
    floatingText.text.reserve(32);
    for (LiveText& t : texts_) t.text.reserve(32);
    SleepUpdates();  // until a text is in the air
}

void FeedbackPlayer::PlayFeedbacks() {
    ++playCount_;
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
    slot->startTime = time().time();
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
