// The "While you were away" panel's lines for the grants a return can bring.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/ClassState.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextLabel.h"
#include "scene/AwayPanelScene.h"

namespace {

// In seconds: 28800, the 8 h that the panel names in its capped line.
constexpr double kCap = 8 * 3600;

OfflineGrant Grant(double away, std::int64_t earned, std::int64_t income) {
    OfflineGrant grant;
    grant.awaySeconds = away;
    // Strictly greater: an absence of exactly 28800 s is not capped, while Grant(kCap + 3600, ...)
    // has awaySeconds 32400 but grantedSeconds 28800.
    grant.capped = away > kCap;
    grant.grantedSeconds = grant.capped ? kCap : away;
    grant.moneyEarned = earned;
    // Income is set apart from moneyEarned so that a case can let the wallet take less than the
    // run brought in, as with 40 of 900.
    grant.run.income = income;
    grant.floorsDug = 3;
    return grant;
}

TEST(AwayPanel, SaysCappedOnlyPastTheCapAndWhenTheWalletTookLess) {
    struct Case {
        const char* what;
        OfflineGrant grant;
        const char* timeLine;
        const char* moneyLine;
    };
    const Case cases[] = {
        {"an hour", Grant(3600, 1200, 1200), "Away for 1 h", "+1.2K money"},
        {"exactly the cap", Grant(kCap, 500, 500), "Away for 8 h", "+500 money"},
        // The seconds a start takes past a file written exactly 8 h ago show no time that was lost.
        {"the cap and a few seconds", Grant(kCap + 20, 500, 500), "Away for 8 h", "+500 money"},
        {"beyond the cap", Grant(kCap + 3600, 500, 500), "Away for 9 h (capped at 8 h)", "+500 money"},
        {"a full wallet", Grant(3600, 0, 900), "Away for 1 h", "+0 money (the wallet is full)"},
        {"a wallet that filled up", Grant(3600, 40, 900), "Away for 1 h", "+40 money (the wallet is full)"},
    };
    engine::ResetClassState();
    {
        engine::Scene scene(1);
        away_panel_scene::Objects panel = away_panel_scene::Build(scene);
        // One panel is shown again for each grant, so Show has to rewrite both lines each time;
        // text left from the case before would fail the next.
        for (const Case& c : cases) {
            panel.Show(c.grant);
            EXPECT_EQ(panel.timeLine->text(), c.timeLine) << c.what;
            EXPECT_EQ(panel.moneyLine->text(), c.moneyLine) << c.what;
        }
    }
    engine::ResetClassState();
}

}  // namespace
