#pragma once

#include <optional>
#include <string>

#include "economy/AwayTime.h"
#include "progress/OfflineGrant.h"

// Hands the time away from the platform to the start-up of the progress keeper, and the grant it gave to
// whoever shows it. The platform sets a claim before the game is built (or before a resume); the keeper
// takes it once, so a grant is never given twice.
class OfflineProgress {
  public:
    struct Claim {
        std::optional<double> recorded;  // the time of the last save, seconds since 1970 (null: no record)
        double now = 0;
    };

    static void SetClaim(Claim claim);
    // A claim of the time since the save recorded in the time file at `path` (none recorded when the file
    // is missing or unreadable: the reason goes to the log).
    static Claim ClaimFromTimeFile(const std::string& path, double now);
    // What a platform calls at a start, and at a resume after the game was really stopped (the browser's
    // hidden page; not a minimised window, which plays on): claims the time since the last save on the
    // wall clock. The next start-up of the game from its save (the browser rebuilds the scene) grants it.
    static void ClaimTimeSinceLastSave();
    static std::optional<Claim> TakeClaim();

    // The grant of the last start-up or resume (null: none given).
    static const std::optional<OfflineGrant>& LastGrant();
    static void SetLastGrant(std::optional<OfflineGrant> grant);
    // The judged time away of the last claim, granted or not.
    static const std::optional<AwayTime>& LastAway();
    static void SetLastAway(std::optional<AwayTime> away);
};
