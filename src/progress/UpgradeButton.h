#pragma once

#include <cstdint>

#include "core/UpgradeButtonType.h"
#include "economy/UnavailablePrice.h"
#include "engine/events/Subscription.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Button;
class Image;
class TextLabel;
}  // namespace engine::ui

// One upgrade of the panel: shows its price (or "MAX") and is pressable only while it can be bought.
class UpgradeButton : public engine::Component {
  public:
    static constexpr float kEnabledOpacity = 1.0f;
    static constexpr float kDisabledOpacity = 0.5f;

    // Scene-configured. The scene binds the button's press to UpgradeClick.
    engine::ui::Button* buttonObject = nullptr;
    engine::ui::Image* image = nullptr;
    engine::ui::TextLabel* priceText = nullptr;
    UpgradeButtonType upgradeType = UpgradeButtonType::ADDMINER;

    void UpgradeClick();
    void UpdatePrice(UpgradeButtonType type, float price);
    void MergeActivity(bool flag);
    void SetActivity(bool activity);

    // A price that came through a float, back as an integer. A float out of the int32 range (or NaN) has
    // no int32 to convert to: it becomes the unavailable marker, INT32_MIN, the value x86's truncating
    // float-to-int32 conversion gives for such floats, so such a price reads as one no player can pay.
    static std::int32_t PriceFromFloat(float price);

  protected:
    void Awake() override;

  private:
    engine::Subscription priceSubscription_;
    engine::Subscription mergeSubscription_;
    std::int32_t lastPrice_ = kUnavailablePrice;  // as last announced
};
