#include "progress/UpgradeButton.h"

#include <cmath>

#include "core/EventManager.h"
#include "economy/MoneyHandler.h"
#include "economy/NumberFormatter.h"
#include "economy/UnavailablePrice.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"

std::int32_t UpgradeButton::PriceFromFloat(float price) {
    // [-2^31, 2^31): the floats that truncate into an int32.
    constexpr float kLow = -2147483648.0f, kHigh = 2147483648.0f;
    if (!(price >= kLow && price < kHigh)) return kUnavailablePrice;
    return static_cast<std::int32_t>(price);
}

void UpgradeButton::Awake() {
    // Subscribed in the creation step so that the progress keeper's first announcement, made in its start
    // step, reaches every button.
    priceSubscription_ = EventManager::UpdatePrice.Subscribe(
        [this](UpgradeButtonType type, float price) { UpdatePrice(type, price); });
    if (upgradeType == UpgradeButtonType::MERGE) {
        mergeSubscription_ =
            MinersController::MergeActivity.Subscribe([this](bool flag) { MergeActivity(flag); });
    }
}

void UpgradeButton::UpgradeClick() {
    EventManager::OnUpgradeClick.Raise(upgradeType);
}

void UpgradeButton::UpdatePrice(UpgradeButtonType type, float price) {
    if (type != upgradeType) return;
    lastPrice_ = PriceFromFloat(price);
    // A price the float made 2^31 or more is out of every balance's reach, and the purchase refuses it as
    // it refuses the marker: the button says so too, instead of showing a price no full wallet can pay.
    if (PriceFromFloat(price) == kUnavailablePrice) {
        if (priceText != nullptr) priceText->SetText("MAX");
        SetActivity(false);
        return;
    }
    if (priceText != nullptr) priceText->SetText(NumberFormatter::ToKMB(price));
    SetActivity(MoneyHandler::Instance().isEnoughMoney(PriceFromFloat(price)));
}

void UpgradeButton::MergeActivity(bool flag) {
    if (!flag) {
        SetActivity(false);
        return;
    }
    // A merge became possible (a keeper back from its run): bright only if the wallet covers it. The price
    // is asked now, not left to the next announcement, which may be seconds away.
    if (LevelBalanceManager::HasInstance() && LevelBalanceManager::Instance().currentLevelData != nullptr) {
        UpdatePrice(upgradeType, static_cast<float>(LevelBalanceManager::MergePrice()));
        return;
    }
    SetActivity(MoneyHandler::Instance().isEnoughMoney(lastPrice_));
}

void UpgradeButton::SetActivity(bool activity) {
    if (buttonObject != nullptr) buttonObject->interactable = activity;
    if (image != nullptr) image->color.a = activity ? kEnabledOpacity : kDisabledOpacity;
}
