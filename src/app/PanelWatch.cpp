/*
 * Takes a snapshot of the panel each frame and prints it when it differs from the one printed
 * last. Read overwrites what it finds in now_, so an entry whose button or label is null keeps its
 * earlier value.
 */
#include "app/PanelWatch.h"

#include "app/UpgradeKinds.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "miners/MinersController.h"
#include "progress/LevelBalanceManager.h"
#include "progress/UpgradeButton.h"

void PanelWatch::Read(Shown& shown) const {
    shown.taps = taps_;
    shown.miners = objects_.roster != nullptr ? objects_.roster->miners.size() : 0;
    if (const LevelData* record = objects_.progress->currentLevelData) {
        shown.levels = UpgradeLevels(*record);
    }
    for (std::size_t i = 0; i < shown.prices.size(); ++i) {
        const UpgradeButton* button = objects_.panel.buttons[i];
        if (button == nullptr) continue;
        if (button->priceText != nullptr) shown.prices[i] = button->priceText->text();
        shown.enabled[i] = button->buttonObject != nullptr && button->buttonObject->interactable;
    }
}

void PanelWatch::PrintIfChanged(std::FILE* out) {
    Read(now_);
    // printed_ forces the first line even when the panel still equals a default Shown.
    if (printed_ && now_ == last_) return;
    last_ = now_;
    printed_ = true;
    std::fprintf(out, "panel: taps %lld, miners %zu", now_.taps, now_.miners);
    for (std::size_t i = 0; i < now_.prices.size(); ++i) {
        std::fprintf(out, "; %s level %d \"%s\" %s", kUpgradeKindNames[i], now_.levels[i],
                     now_.prices[i].c_str(), now_.enabled[i] ? "enabled" : "disabled");
    }
    std::fputc('\n', out);
    // A pipe is buffered in blocks; without the flush a script would see the line late.
    std::fflush(out);
}
