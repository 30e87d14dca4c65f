#include "app/Bot.h"

#include <algorithm>
#include <cmath>

#include "economy/MoneyHandler.h"
#include "economy/UnavailablePrice.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "progress/LevelBalanceManager.h"
#include "progress/UpgradeButton.h"

bool Bot::StrategyNamed(const std::string& name, Strategy& strategy) {
    if (name == "cheapest") {
        strategy = Strategy::Cheapest;
    } else if (name == "hire-merge") {
        strategy = Strategy::HireAndMerge;
    } else {
        return false;
    }
    return true;
}

Bot::Bot(engine::Scene& scene, float fixedStep, Strategy strategy)
    : scene_(scene),
      buttons_(scene.FindObjectsOfType<UpgradeButton>()),
      strategy_(strategy),
      framesBetweenTaps_(std::max(1LL, std::llround(kSecondsBetweenTaps / fixedStep))) {}

engine::Vector2 Bot::TapPosition() {
    // Pixels from the bottom-left corner: the panel sits along the bottom of the screen.
    return {0.5f * static_cast<float>(engine::Screen::width()),
            0.75f * static_cast<float>(engine::Screen::height())};
}

void Bot::BeforeFrame() {
    // The first tap comes with the bot's first frame: the player starts by tapping.
    if (frames_++ % framesBetweenTaps_ == 0) {
        scene_.input().FeedPointerUp(TapPosition());
        ++taps_;
    }
    BuyCheapest();
}

// Cheapest first: the bot buys the cheapest upgrade on offer as soon as the wallet covers it, and waits for
// it otherwise (whatever costs more is out of reach too). Ties go to the panel's order of kinds. One press
// per frame at most, as one finger gives; the prices are announced again after every purchase, so the next
// frame decides on the new prices. Upgrades shown as "MAX" (a full crew, nothing to merge) are skipped, and
// so are those the strategy leaves alone.
void Bot::BuyCheapest() {
    UpgradeButton* cheapest = nullptr;
    std::int32_t cheapestPrice = 0;
    for (UpgradeButton* button : buttons_) {
        if (button->buttonObject == nullptr || !button->buttonObject->interactable) continue;
        if (strategy_ == Strategy::HireAndMerge && button->upgradeType != UpgradeButtonType::ADDMINER &&
            button->upgradeType != UpgradeButtonType::MERGE)
            continue;
        // The panel charges the price as it travelled through a float; so does the bot's reckoning.
        const std::int32_t price = UpgradeButton::PriceFromFloat(
            static_cast<float>(LevelBalanceManager::PriceOf(button->upgradeType)));
        if (price == kUnavailablePrice) continue;
        if (cheapest == nullptr || price < cheapestPrice ||
            (price == cheapestPrice && button->upgradeType < cheapest->upgradeType)) {
            cheapest = button;
            cheapestPrice = price;
        }
    }
    if (cheapest == nullptr || !MoneyHandler::Instance().isEnoughMoney(cheapestPrice)) return;
    const std::int32_t before = MoneyHandler::CurrentMoney();
    if (!cheapest->buttonObject->Press()) return;
    ++purchases_;
    paid_ += before - MoneyHandler::CurrentMoney();
}
