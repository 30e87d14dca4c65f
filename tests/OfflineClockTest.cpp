#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "economy/AwayTime.h"
#include "economy/GameSettings.h"
#include "economy/SaveClock.h"
#include "economy/SaveTimeFile.h"
#include "engine/base/Log.h"
#include "progress/OfflineProgress.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
constexpr double kCap = 8 * 3600;
constexpr double kMinimum = 60;
constexpr double kSaved = 1.8e9;  // a save in 2027
constexpr double kTwoCenturies = 200 * 365.25 * 24 * 3600;

// The temporary stream closes at the end of its statement, so the text is in the file before the
// caller reads it. Binary mode keeps the newlines as given.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Arms the clock on a file of its own and disarms it at the end, whatever the test did.
struct ArmedClock {
    explicit ArmedClock(const fs::path& path) { SaveClock::Arm(path.string()); }
    ~ArmedClock() { SaveClock::Disarm(); }
};
}  // namespace

TEST(AwayTime, TheClockCases) {
    struct Case {
        const char* what;
        std::optional<double> recorded;
        double now;
        double granted;
        bool capped;
        bool moveRecord;
    };
    const Case cases[] = {
        {"no record", std::nullopt, kSaved, 0, false, true},
        {"set back", kSaved, kSaved - 3600, 0, false, false},
        {"under the minimum", kSaved, kSaved + 59.5, 0, false, true},
        {"exactly the minimum", kSaved, kSaved + 60, 60, false, true},
        {"an hour", kSaved, kSaved + 3600, 3600, false, true},
        {"exactly the cap", kSaved, kSaved + kCap, kCap, false, true},
        {"beyond the cap", kSaved, kSaved + 3 * kCap, kCap, true, true},
        {"a record that is not a number", std::numeric_limits<double>::quiet_NaN(), kSaved, 0, false, true},
        // A clock reset to 1970 stands decades behind: it is set back. A record centuries ahead is no time
        // any clock set back gives: it is no record, and a fresh one replaces it.
        {"the clock reset to 1970", kSaved, 0, 0, false, false},
        {"a record two centuries ahead", kSaved + kTwoCenturies, kSaved, 0, false, true},
        {"a record of 1e18", 1e18, kSaved, 0, false, true},
    };
    for (const Case& c : cases) {
        const AwayTime away = AwayTime::Judge(c.recorded, c.now, kCap, kMinimum);
        EXPECT_EQ(away.granted, c.granted) << c.what;
        EXPECT_EQ(away.capped, c.capped) << c.what;
        EXPECT_EQ(away.moveRecord, c.moveRecord) << c.what;
    }
}

TEST(SaveTimeFile, ReadsBackWhatItWrites) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / SaveTimeFile::kFileName;
    std::string error;
    ASSERT_TRUE(SaveTimeFile::Write(path.string(), 1798204086.784, error)) << error;  // the folder is made
    std::string why;
    const std::optional<double> read = SaveTimeFile::Read(path.string(), why);
    ASSERT_TRUE(read) << why;
    EXPECT_NEAR(*read, 1798204086.784, 1e-3);
}

TEST(SaveTimeFile, AMissingOrUnreadableFileHasNoTime) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / SaveTimeFile::kFileName;
    std::string why;
    EXPECT_FALSE(SaveTimeFile::Read(path.string(), why));
    EXPECT_FALSE(why.empty());
    const std::vector<std::string> texts = {
        "", "saved_at=\n", "saved_at=yesterday\n", "saved_at=12x\n", "12\n", "saved_at=inf\n",
        "saved_at=nan\n", std::string(1000, 'x'),
        // What a lenient number reader would take.
        "saved_at= 12\n", "saved_at=0x1p30\n", "saved_at=+12\n", "saved_at=1e999\n",
        // Numbers no clock gives, which no time away can be subtracted from.
        "saved_at=-1e308\n", "saved_at=1e308\n", "saved_at=1e18\n", "saved_at=-0.5\n"};
    for (const std::string& text : texts) {
        Write(path, text);
        EXPECT_FALSE(SaveTimeFile::Read(path.string(), why)) << text;
    }
}

TEST(SaveClock, AMissingTimeFileGrantsNothingAndAFreshOneIsWritten) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / SaveTimeFile::kFileName;
    // Declared after dir, so it is destroyed first: the clock is disarmed before its folder goes.
    ArmedClock armed(path);
    const OfflineProgress::Claim claim = OfflineProgress::ClaimFromTimeFile(path.string(), kSaved);
    EXPECT_FALSE(claim.recorded);
    EXPECT_EQ(AwayTime::Judge(claim.recorded, claim.now, kCap, kMinimum).granted, 0);
    ASSERT_TRUE(SaveClock::Record(kSaved));
    std::string why;
    // An empty optional never equals a number, so this also fails if no file was written.
    EXPECT_EQ(SaveTimeFile::Read(path.string(), why), kSaved);
}

TEST(SaveClock, ARecordCenturiesAheadIsNoTimeAndAFreshOneIsWritten) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / SaveTimeFile::kFileName;
    ArmedClock armed(path);
    Write(path, SaveTimeFile::ToText(kSaved + kTwoCenturies));
    engine::LogCapture log;
    const OfflineProgress::Claim claim = OfflineProgress::ClaimFromTimeFile(path.string(), kSaved);
    EXPECT_FALSE(claim.recorded) << "taken as unreadable, not as a clock set back";
    bool told = false;
    for (const std::string& line : log.Messages(engine::LogLevel::Warning))
        told = told || line.find("more than a century ahead") != std::string::npos;
    EXPECT_TRUE(told) << "the log says why the record is not taken";
    const AwayTime away = AwayTime::Judge(claim.recorded, claim.now, kCap, kMinimum);
    EXPECT_EQ(away.granted, 0);
    EXPECT_TRUE(away.moveRecord);
    ASSERT_TRUE(SaveClock::Record(kSaved));
    std::string why;
    EXPECT_EQ(SaveTimeFile::Read(path.string(), why), kSaved) << "the next save writes the time of now";
}

TEST(SaveClock, AClockSetBackDoesNotMoveTheRecord) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / SaveTimeFile::kFileName;
    ArmedClock armed(path);
    SaveClock::HoldAt(kSaved);
    // Record still succeeds here, but what reaches the file is the held time and not the earlier
    // one.
    ASSERT_TRUE(SaveClock::Record(kSaved - 3600));  // the clock an hour back
    std::string why;
    EXPECT_EQ(SaveTimeFile::Read(path.string(), why), kSaved);
    ASSERT_TRUE(SaveClock::Record(kSaved + 100));  // once it has passed the record again, it moves on
    EXPECT_EQ(SaveTimeFile::Read(path.string(), why), kSaved + 100);
}

TEST(SaveClock, AnUnarmedClockWritesNothing) {
    TempDir dir;
    // Clears the shared path in case an earlier test left the clock armed.
    SaveClock::Disarm();
    EXPECT_FALSE(SaveClock::Record(kSaved));
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(GameSettings, OfflineProgressIsOnUntilTurnedOff) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / GameSettings::kFileName;
    GameSettings settings;
    settings.Load(path.string());
    EXPECT_TRUE(settings.offlineProgressOn());
    Write(path, "sound=on\noffline=off\n");
    ASSERT_EQ(settings.Load(path.string()), GameSettings::LoadStatus::Loaded);
    EXPECT_FALSE(settings.offlineProgressOn());
    EXPECT_TRUE(settings.soundOn());
    Write(path, "offline=sometimes\n");  // a value it cannot take: the defaults, the file set aside
    // The same object had offline=off loaded, so the true below shows that a failed load puts the
    // defaults back over earlier values.
    EXPECT_EQ(settings.Load(path.string()), GameSettings::LoadStatus::Unreadable);
    EXPECT_TRUE(settings.offlineProgressOn());
}

// Whoever arms the clock (the window, the page, a headless run that claims no time away) finds a later time
// standing in the file and keeps it: the rule lives in the clock, not in each runner's claim.
TEST(SaveClock, ArmingOnATimeAheadOfTheClockKeepsThatTime) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / SaveTimeFile::kFileName;
    std::string error;
    ASSERT_TRUE(SaveTimeFile::Write(path.string(), kSaved, error)) << error;
    ArmedClock armed(path);
    ASSERT_TRUE(SaveClock::Record(kSaved - 3600));
    std::string why;
    EXPECT_EQ(SaveTimeFile::Read(path.string(), why), kSaved);
    ASSERT_TRUE(SaveClock::Record(kSaved + 5));
    EXPECT_EQ(SaveTimeFile::Read(path.string(), why), kSaved + 5);
}
