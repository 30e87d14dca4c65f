#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "economy/SaveManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped): no process runs under it.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class StaleTemporaryFiles : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Application::SetPersistentDataPath(dir_.path().string());
        fs::create_directories(SaveDir());
        WriteBytes(SaveDir() / "GameSave.comp3", ReadBytes(TestData("played.comp3")));
    }
    fs::path SaveDir() const { return dir_.path() / "SaveData"; }
    void Put(const std::string& name) { WriteBytes(SaveDir() / name, std::vector<std::uint8_t>(100, 7)); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(SaveDir())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    TempDir dir_;
};

// A game killed while it saved left its temporary files: the next start clears those of processes that
// have ended (the save's, the time file's, the settings'), and keeps a running process's, anything that
// only looks like one, and a folder of such a name.
TEST_F(StaleTemporaryFiles, TheCopyThatHoldsTheLockRemovesOnlyThoseOfEndedProcesses) {
    const std::string ended = std::to_string(EndedProcess());
    const std::string endedToo = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    for (const std::string& name : {"GameSave.comp3.tmp-" + ended, "LastSave.txt.tmp-" + ended,
                                    "Settings.txt.tmp-" + ended, "GameSave.comp3.tmp-" + self})
        Put(name);
    const std::vector<std::string> kept = {"GameSave.comp3.tmp-" + running, "GameSave.comp3.tmp-12x",
                                           "GameSave.comp3.tmp-0" + ended, "Notes.txt.tmp-" + ended};
    for (const std::string& name : kept) Put(name);
    fs::create_directory(SaveDir() / ("LastSave.txt.tmp-" + endedToo));

    ASSERT_TRUE(SaveManager::Load().has_value());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"GameSave.comp3", "GameSave.lock", "LastSave.txt.tmp-" + endedToo});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

// While another copy holds the lock it may be writing: this one removes nothing.
TEST_F(StaleTemporaryFiles, ACopyWithoutTheLockRemovesNothing) {
    const std::string name = "GameSave.comp3.tmp-" + std::to_string(EndedProcess());
    Put(name);
    const engine::files::LockResult other = engine::files::TryLock(SaveManager::LockPath());
    ASSERT_EQ(other.status, engine::files::LockStatus::Held) << other.error;
    SaveManager::Load();
    EXPECT_FALSE(SaveManager::Save(SaveObject{}));
    engine::files::Unlock(other.handle);
    EXPECT_TRUE(fs::exists(SaveDir() / name));
}

}  // namespace
