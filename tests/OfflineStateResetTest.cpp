// The tests' reset of class-level state leaves no claim, grant, time away or armed save clock behind: a
// test that starts a game after another test's return finds no time away of its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "economy/SaveClock.h"
#include "economy/SaveTimeFile.h"
#include "engine/base/ClassState.h"
#include "progress/OfflineProgress.h"
#include "support/TempDir.h"

namespace {

TEST(OfflineStateReset, ClearsTheClaimTheGrantAndTheTimeAway) {
    engine::ResetClassState();
    OfflineProgress::SetClaim({3600.0, 7200.0});
    OfflineGrant grant;
    grant.awaySeconds = grant.grantedSeconds = 3600;
    grant.moneyEarned = 500;
    OfflineProgress::SetLastGrant(grant);
    AwayTime away;
    away.away = away.granted = 3600;
    OfflineProgress::SetLastAway(away);

    engine::ResetClassState();
    EXPECT_FALSE(OfflineProgress::TakeClaim().has_value());
    EXPECT_FALSE(OfflineProgress::LastGrant().has_value());
    EXPECT_FALSE(OfflineProgress::LastAway().has_value());
}

TEST(OfflineStateReset, DisarmsTheSaveClock) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "save.time";
    engine::ResetClassState();
    SaveClock::Arm(file.string());

    engine::ResetClassState();
    EXPECT_FALSE(SaveClock::Armed());
    EXPECT_TRUE(SaveClock::Path().empty());
    // The next test's saves write no time beside the last test's save.
    EXPECT_FALSE(SaveClock::Record(100.0));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
