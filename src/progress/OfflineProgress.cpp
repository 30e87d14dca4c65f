#include "progress/OfflineProgress.h"

#include "economy/SaveTimeFile.h"
#include "engine/ClassRegistry.h"
#include "engine/Log.h"

namespace {
struct ProgressState {
    std::optional<OfflineProgress::Claim> claim;
    std::optional<OfflineGrant> grant;
    std::optional<AwayTime> away;
};

// The current game's: a claim, grant or time away of one game's start-up must not reach another game (nor
// the next test's).
ProgressState& State() {
    return engine::ClassRegistry::Current().Slot<ProgressState>();
}
}  // namespace

void OfflineProgress::SetClaim(Claim claim) {
    State().claim = claim;
}

OfflineProgress::Claim OfflineProgress::ClaimFromTimeFile(const std::string& path, double now) {
    Claim claim;
    claim.now = now;
    std::string why;
    claim.recorded = SaveTimeFile::Read(path, why);
    if (!claim.recorded) {
        engine::Log::Info("No time of the last save (" + path + ": " + why + "): no time away.");
    } else if (*claim.recorded - now > AwayTime::kFarAhead) {
        // No clock set back lands there: the record is unreadable, and the next save writes a fresh one.
        engine::Log::Warning("The time of the last save (" + path +
                             ") is more than a century ahead of the clock: it is taken as no time, and "
                             "replaced.");
        claim.recorded.reset();
    }
    return claim;
}

void OfflineProgress::ClaimTimeSinceLastSave() {
    SetClaim(ClaimFromTimeFile(SaveTimeFile::DefaultPath(), SaveTimeFile::Now()));
}

std::optional<OfflineProgress::Claim> OfflineProgress::TakeClaim() {
    // Copied before the reset, so a second call without a new claim gets nothing.
    std::optional<Claim> claim = State().claim;
    State().claim.reset();
    return claim;
}

const std::optional<OfflineGrant>& OfflineProgress::LastGrant() {
    return State().grant;
}

void OfflineProgress::SetLastGrant(std::optional<OfflineGrant> grant) {
    State().grant = std::move(grant);
}

const std::optional<AwayTime>& OfflineProgress::LastAway() {
    return State().away;
}

void OfflineProgress::SetLastAway(std::optional<AwayTime> away) {
    State().away = away;
}
