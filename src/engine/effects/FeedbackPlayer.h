#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/graphics/Material.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// The floating-text effect of a feedback player: a text that rises from the object and fades out.
struct FloatingText {
    std::string text = "+1";
    Vector3 direction{0, 1, 0};  // world units travelled over the lifetime
    float randomDriftX = 0;      // when above 0, each play adds a random x in [-randomDriftX, randomDriftX]
    Vector3 offset{};            // from the object's position to where the text starts
    float duration = 1;          // seconds
    float fontSize = 44;         // canvas units
    Color color{1, 0.92f, 0.35f, 1};
    // A play this soon after the newest text's last play adds `value` into that text instead of starting
    // another (0: never), while the text is still in the first part of its rise: a quick run of payments
    // reads as one rising sum rather than a knot of texts. Needs `writeSum`.
    float mergeWithin = 0;
    float value = 0;
    void (*writeSum)(std::string& text, float sum) = nullptr;

    // Sets the text without reallocating when it fits.
    void SetText(std::string_view value) { text.assign(value); }
};

// Plays configured effects; for now the floating text, which the renderer draws for the players in its
// scene's showingFeedback(). Several plays overlap, up to kMaxTexts at once (a further play reuses the
// oldest). A player with nothing in the air costs nothing a frame: it neither updates nor is drawn.
class FeedbackPlayer : public Component {
  public:
    static constexpr int kMaxTexts = 8;

    struct LiveText {
        std::string text;
        Vector3 origin;
        Vector3 direction;
        float startTime = 0;
        float lastPlayTime = 0;
        float sum = 0;  // of the plays merged into it
        bool live = false;
    };
    // Where a live text is drawn and how opaque it is, `now` seconds into the scene.
    struct TextSample {
        Vector3 position;
        float alpha = 0;
    };

    FeedbackPlayer();

    FloatingText floatingText;

    void PlayFeedbacks();
    // How often it was played since it was made (merged plays count too).
    int playCount() const { return playCount_; }
    const std::array<LiveText, kMaxTexts>& texts() const { return texts_; }
    TextSample Sample(const LiveText& text, float now) const;

  protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool MergeIntoNewest(float now);
    void StartShowing();
    void StopShowing();

    std::array<LiveText, kMaxTexts> texts_;
    int liveTexts_ = 0;
    bool showing_ = false;  // in the scene's showingFeedback()
    int playCount_ = 0;
};

}  // namespace engine
