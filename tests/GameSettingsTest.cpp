#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "economy/GameSettings.h"
#include "engine/base/Log.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path());
    return out;
}
}  // namespace

TEST(GameSettings, TheMuteGoesRoundTheFile) {
    TempDir dir;
    const fs::path path = dir.path() / "SaveData" / GameSettings::kFileName;
    GameSettings settings;
    EXPECT_EQ(settings.Load(path.string()), GameSettings::LoadStatus::Missing);
    EXPECT_TRUE(settings.soundOn());  // the default
    EXPECT_FALSE(fs::exists(path));   // reading makes no file
    settings.SetSoundOn(false);
    std::string error;
    ASSERT_TRUE(settings.Save(path.string(), error)) << error;  // the folder is made too
    EXPECT_EQ(Text(path), "sound=off\n");

    GameSettings read;
    EXPECT_EQ(read.Load(path.string()), GameSettings::LoadStatus::Loaded);
    EXPECT_FALSE(read.soundOn());
    read.SetSoundOn(true);
    ASSERT_TRUE(read.Save(path.string(), error)) << error;
    EXPECT_EQ(Text(path), "sound=on\n");
    EXPECT_EQ(Files(path.parent_path()).size(), 1u);  // no temporary file left
}

// Another version's keys, comments and order come through a change of this one's setting untouched.
TEST(GameSettings, UnknownKeysAndCommentsAreKept) {
    TempDir dir;
    const fs::path path = dir.path() / GameSettings::kFileName;
    Write(path, "# mine\nvolume = 7\r\nsound=on\n\nfuture.thing=a b=c\n");
    GameSettings settings;
    ASSERT_EQ(settings.Load(path.string()), GameSettings::LoadStatus::Loaded);
    EXPECT_EQ(settings.Value("volume"), "7");
    EXPECT_EQ(settings.Value("future.thing"), "a b=c");
    EXPECT_EQ(settings.Value("nothing"), std::nullopt);
    settings.SetSoundOn(false);
    EXPECT_FALSE(settings.SetValue(GameSettings::kSound, "loud"));  // a known key takes only its values
    std::string error;
    ASSERT_TRUE(settings.Save(path.string(), error)) << error;
    EXPECT_EQ(Text(path), "# mine\nvolume=7\nsound=off\n\nfuture.thing=a b=c\n");
}

// A bad file gives the defaults, says so, and is kept aside byte for byte; the next write starts afresh.
TEST(GameSettings, ABadFileIsKeptAsideAndTheDefaultsUsed) {
    const std::string cases[] = {
        "sound=off\nsound=loud\n",           // a known key with a value it cannot take
        "sound=off\njust some words\n",      // no key=value
        "=off\n",                            // no key
        "sound=off\nvolume=\x01\n",          // a control character
        std::string(70 * 1024, '#') + "\n",  // too large to be settings
    };
    for (const std::string& bad : cases) {
        SCOPED_TRACE(bad.substr(0, 40));
        TempDir dir;
        const fs::path path = dir.path() / GameSettings::kFileName;
        Write(path, bad);
        GameSettings settings;
        engine::LogCapture log;
        EXPECT_EQ(settings.Load(path.string()), GameSettings::LoadStatus::Unreadable);
        EXPECT_TRUE(settings.soundOn());
        ASSERT_EQ(log.Messages(engine::LogLevel::Warning).size(), 1u);
        EXPECT_NE(log.Messages(engine::LogLevel::Warning)[0].find("kept as"), std::string::npos);
        const std::vector<fs::path> files = Files(dir.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename().string().rfind("Settings.txt.unreadable-", 0), 0u);
        EXPECT_EQ(Text(files[0]), bad);

        std::string error;
        ASSERT_TRUE(settings.Save(path.string(), error)) << error;
        EXPECT_EQ(Text(path), "");  // nothing set: the defaults, and the bad file still aside
        EXPECT_EQ(Files(dir.path()).size(), 2u);
    }
}
