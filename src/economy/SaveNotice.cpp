#include "economy/SaveNotice.h"

#include "economy/SaveManager.h"
#include "engine/time/Time.h"
#include "engine/ui/TextLabel.h"

void SaveNotice::Update() {
    if (label == nullptr) return;
    // The save manager knows no screen; polling its count also catches a problem of the start-up, which
    // comes before any component could listen.
    if (SaveManager::NoticeCount() != shown_) {
        shown_ = SaveManager::NoticeCount();
        label->SetText(SaveManager::PlayerNotice());
        hideAt_ = time().time() + static_cast<double>(showSeconds);
    } else if (!label->text().empty() && time().time() >= hideAt_ && !SaveManager::SavingBlocked()) {
        // While nothing can be saved the player keeps being told.
        label->SetText("");
    }
}
