#include "scene/PanelCaptions.h"

#include <cstdio>

#include "economy/BalanceInspector.h"
#include "economy/LabelText.h"
#include "economy/UpgradeLimits.h"
#include "engine/Time.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"

void PanelCaptions::Update() {
    clock_ += time().deltaTime();
    if (clock_ < interval) return;
    clock_ = 0;
    Refresh();
}

void PanelCaptions::Refresh() {
    if (!LevelBalanceManager::HasInstance() || LevelBalanceManager::Instance().currentLevelData == nullptr)
        return;
    const LevelBalanceManager& progress = LevelBalanceManager::Instance();
    char line[48];
    if (hire != nullptr && BalanceInspector::HasInstance()) {
        std::snprintf(line, sizeof line, "%d/%d hired", progress.CurrentMinersCount(),
                      BalanceInspector::Instance().maxMinersCount);
        hire->SetText(line);
    }
    if (merge != nullptr && MinersController::HasInstance()) {
        const bool top =
            progress.CurrentMergeLevel() >= UpgradeLimits::Current().TopLevel(UpgradeButtonType::MERGE);
        merge->SetText(top                                       ? "maxed"
                       : MinersController::Instance().CanMerge() ? "2 alike\u21921"
                                                                 : "need a pair");
    }
    if (income != nullptr) {
        LabelBuffer buffer;
        std::string_view pay = WriteIncome(buffer, LevelBalanceManager::IncomeValue());
        pay.remove_prefix(1);  // the "+"
        std::snprintf(line, sizeof line, "%.*s each", static_cast<int>(pay.size()), pay.data());
        income->SetText(line);
    }
}
