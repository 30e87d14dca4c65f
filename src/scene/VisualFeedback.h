#pragma once

#include <cstdint>

#include "engine/base/Random.h"
#include "engine/events/Subscription.h"
#include "engine/graphics/Material.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {
class EffectSprites;
class GameObject;
class Transform;
namespace ui {
class Image;
class TextLabel;
}  // namespace ui
}  // namespace engine
class TapHandler;

// Shows the player what the game does as it happens: dust and chips where a hit lands and a burst where
// a cell breaks, a ring where the player taps, a badge with the boost's time left and brighter, trailing
// miners while it runs, coins flying from the desk to the balance, which pulses as it grows, and a line
// telling a new player to tap, until the first tap. It only listens and draws: the game plays the same
// with or without it, and its random numbers are its own.
class VisualFeedback : public engine::Component {
  public:
    // Scene-configured.
    engine::EffectSprites* sprites = nullptr;
    TapHandler* tap = nullptr;
    engine::ui::TextLabel* moneyLabel = nullptr;
    engine::Transform* payPoint = nullptr;  // where paid money starts its flight (the desk)
    engine::GameObject* boostBadge = nullptr;
    engine::ui::Image* boostFill = nullptr;  // a child of the badge, as wide as the boost's time left
    float boostFillWidth = 0;
    engine::ui::TextLabel* boostText = nullptr;
    engine::GameObject* hint = nullptr;  // shown in a fresh game until the first tap
    engine::ui::TextLabel* hintText = nullptr;
    float cellHeight = 2.42f;  // a hit's dust rises from the cell's top
    engine::Color dust{0.93f, 0.88f, 0.78f, 0.7f};
    engine::Color chips{0.42f, 0.27f, 0.14f, 1};
    engine::Color boostTint{1.0f, 0.62f, 0.12f, 1};
    float coinInterval = 0.12f;  // at most this often a coin flies, however fast the buckets pay

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void OnHit(engine::Vector3 cell, bool broke);
    void OnTap();
    void OnMoney(std::int32_t balance);
    void ShowBoost();
    // The shared colour of the miners' shirts, found on the first miner (null before one exists).
    engine::Material* ShirtMaterial();
    engine::Vector3 StrikePoint(engine::Vector3 cellTop) const;

    engine::Random random_{0xD16DEE9};
    engine::Subscription hit_, break_, tap_, money_;
    std::int32_t lastBalance_ = 0;
    bool knowsBalance_ = false;
    double lastCoin_ = -1;
    float pulse_ = 0;  // the balance's pulse, 1 at a payment, falling to 0
    float moneyFontSize_ = 0;
    engine::Color moneyColor_{1, 1, 1, 1};
    bool tapped_ = false;
    bool boosted_ = false;
    float trailClock_ = 0;
    int shownTenths_ = -1;
    engine::Material* shirt_ = nullptr;
    engine::Color shirtColor_{};
};
