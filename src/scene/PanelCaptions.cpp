/*
 * Writes the captions of up to three upgrade buttons from the game's current state. Update lets
 * frame time build up and calls Refresh once per interval; Refresh reads crew, merge level and pay
 * from the game's single instances and sets each label that is present, with IncomeLine formatting
 * the pay.
 */
#include "scene/PanelCaptions.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "economy/BalanceInspector.h"
#include "economy/LabelText.h"
#include "economy/NumberFormatter.h"
#include "economy/UpgradeLimits.h"
#include "engine/time/Time.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"

void PanelCaptions::Update() {
    clock_ += time().deltaTime();
    if (clock_ < interval) return;
    clock_ = 0;
    Refresh();
}

void PanelCaptions::Refresh() {
    // Until level data exists the labels keep their text; the next interval tries again.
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
        // Tested before CanMerge, so at the top level "maxed" wins even when two miners match.
        const bool top =
            progress.CurrentMergeLevel() >= UpgradeLimits::Current().TopLevel(UpgradeButtonType::MERGE);
        merge->SetText(top                                       ? "maxed"
                       : MinersController::Instance().CanMerge() ? "2 alike\u21921"
                                                                 : "need a pair");
    }
    if (income != nullptr) {
        LabelBuffer buffer;
        income->SetText(IncomeLine(buffer, LevelBalanceManager::IncomeValue()));
    }
}

std::string_view PanelCaptions::IncomeLine(LabelBuffer& buffer, float pay) {
    int length = 0;
    if (pay < 1000) {
        LabelBuffer written;
        std::string_view plain = WriteIncome(written, pay);
        plain.remove_prefix(1);  // the "+"
        length = std::snprintf(buffer.data(), buffer.size(), "%.*s each", static_cast<int>(plain.size()),
                               plain.data());
    } else {
        const std::string shortened = NumberFormatter::ToKMB(pay);  // a few characters: no allocation
        length = std::snprintf(buffer.data(), buffer.size(), "%s$ each", shortened.c_str());
    }
    // The view points into the caller's buffer and must not outlive it. snprintf returns the
    // length it wanted, or a negative number on failure, so the clamp limits the view to what was
    // written.
    return {buffer.data(),
            static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(buffer.size()) - 1))};
}
