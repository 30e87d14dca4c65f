#include "progress/UIManager.h"

#include <cstdint>

#include "core/EventManager.h"
#include "economy/MoneyHandler.h"
#include "economy/UnavailablePrice.h"
#include "miners/MinersController.h"
#include "progress/ButtonStarsHandler.h"
#include "progress/LevelBalanceManager.h"
#include "progress/UpgradeButton.h"

void UIManager::Start() {
    upgradeClickSubscription_ =
        EventManager::OnUpgradeClick.Subscribe([this](UpgradeButtonType type) { OnUpgradeClick(type); });
    const LevelData& record = *LevelBalanceManager::Instance().currentLevelData;
    // An indicator shows the level minus 1: a fresh minecart (level 1) has no star lit.
    if (minecartStars != nullptr) minecartStars->UpgradeStars(record.trolleyLevel - 1);
    if (conveyorStars != nullptr) conveyorStars->UpgradeStars(record.conveyorLevel - 1);
}

void UIManager::OnUpgradeClick(UpgradeButtonType type) {
    // The price travels as a float, as the buttons see it.
    const std::int32_t price =
        UpgradeButton::PriceFromFloat(static_cast<float>(LevelBalanceManager::PriceOf(type)));
    if (price == kUnavailablePrice) return;
    MoneyHandler& wallet = MoneyHandler::Instance();
    // A hire is paid only once the miner has come: the crew can be full while the record says otherwise.
    if (type == UpgradeButtonType::ADDMINER &&
        (!wallet.isEnoughMoney(price) || !MinersController::Instance().AddMiner())) {
        return;
    }
    if (!wallet.TrySpendMoney(price)) return;
    const LevelData& record = *LevelBalanceManager::Instance().currentLevelData;
    switch (type) {
        case UpgradeButtonType::ADDMINER:
            break;  // hired above
        case UpgradeButtonType::MINECART:
            if (minecartStars != nullptr) minecartStars->UpgradeStars(record.trolleyLevel);
            break;
        case UpgradeButtonType::CONVEYOR:
            if (conveyorStars != nullptr) conveyorStars->UpgradeStars(record.conveyorLevel);
            break;
        case UpgradeButtonType::MERGE:
            MinersController::Instance().MergeMiners();
            break;
        case UpgradeButtonType::INCOME:
            break;
    }
    LevelBalanceManager::Instance().UpgradeLevel(type);
}
