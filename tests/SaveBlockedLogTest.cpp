#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "economy/SaveManager.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
namespace fs = std::filesystem;
using engine::LogLevel;

class SaveBlockedLog : public WorldTest {
  protected:
    TempDir dir_;
};

// A folder path of exactly `length` characters under `root`, made.
fs::path FolderOfLength(const fs::path& root, std::size_t length) {
    fs::path deep = root;
    while (deep.string().size() + 201 < length) deep /= std::string(200, 'd');
    deep /= std::string(length - deep.string().size() - 1, 'e');
    fs::create_directories(deep);
    return deep;
}

// Why this session cannot save is logged once, when it is found; the saves it then skips tell the player
// again (a new notice each time) but repeat nothing in the log.
TEST_F(SaveBlockedLog, EachReasonIsLoggedOnceHoweverManySavesAreSkipped) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> make;  // sets the data folder up
    };
    engine::files::LockResult other;
    const Case cases[] = {
        {"another copy holds the lock",
         [&](const fs::path& root) {
             engine::Application::SetPersistentDataPath(root.string());
             fs::create_directories(root / "SaveData");
             other = engine::files::TryLock(SaveManager::LockPath());
         }},
        {"an unreadable save that cannot be set aside",
         [](const fs::path& root) {
             // The save's path fits the system's limit, the name it would be kept under does not.
             const fs::path deep = FolderOfLength(root, 4060);
             fs::create_directories(deep / "SaveData");
             WriteBytes(deep / "SaveData" / "GameSave.comp3", {1, 2, 3});
             engine::Application::SetPersistentDataPath(deep.string());
         }},
        {"a save path too long to open",
         [](const fs::path& root) {
             engine::Application::SetPersistentDataPath(FolderOfLength(root, 4087).string());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveManager::ResetForTesting();
        TempDir root;
        c.make(root.path());
        engine::LogCapture log;
        SaveManager::Load();
        const std::size_t found = log.Messages(LogLevel::Error).size();
        EXPECT_GE(found, 1u);
        const std::uint64_t notices = SaveManager::NoticeCount();
        for (int save = 0; save < 3; ++save) EXPECT_FALSE(SaveManager::Save(SaveObject{}));
        EXPECT_EQ(log.Messages(LogLevel::Error).size(), found);
        EXPECT_EQ(SaveManager::NoticeCount(), notices + 3);
        if (other.handle >= 0) engine::files::Unlock(other.handle);
        other = {};
    }
}

}  // namespace
