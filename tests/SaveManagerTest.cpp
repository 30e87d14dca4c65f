#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include <sys/resource.h>
#include <unistd.h>

#include "economy/SaveManager.h"
#include "economy/SaveObjectCodec.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "support/TempDir.h"
#include "support/WorldTest.h"

namespace {
namespace fs = std::filesystem;
using engine::LogLevel;

class SaveFile : public WorldTest {
  protected:
    // The data path is set after the base set-up and points into this test's own directory.
    // SaveData below it is not created here, so a test that places a file by hand must make the
    // folder first.
    void SetUp() override {
        WorldTest::SetUp();
        engine::Application::SetPersistentDataPath(dir_.path().string());
    }
    fs::path SavePath() const { return dir_.path() / "SaveData" / "GameSave.comp3"; }
    fs::path SaveDir() const { return dir_.path() / "SaveData"; }

    // Every name in the save folder: no temporary file may stay behind.
    std::vector<std::string> FilesInSaveDir() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(SaveDir())) names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare equal to a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Files set aside as unreadable, oldest name first.
    std::vector<fs::path> KeptAside() const {
        std::vector<fs::path> found;
        // Iterating a folder that does not exist would throw, so a missing folder counts as
        // nothing kept.
        if (!fs::exists(SaveDir())) return found;
        for (const auto& e : fs::directory_iterator(SaveDir())) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (e.path().filename().string().rfind("GameSave.comp3.unreadable-", 0) == 0)
                found.push_back(e.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // If the reference file does not decode, the test is marked failed but goes on with an empty
    // SaveObject. Callers that index into the levels must check their count first.
    static SaveObject PlayedSave() {
        auto decoded = save_codec::Decode(ReadBytes(TestData("played.comp3")));
        EXPECT_TRUE(decoded.save) << decoded.error;
        return decoded.save.value_or(SaveObject{});
    }

    // Writes bytes where the save goes and checks that loading them fails and keeps them aside.
    void ExpectUnreadableAndKept(const std::vector<std::uint8_t>& bytes) {
        fs::create_directories(SaveDir());
        WriteBytes(SavePath(), bytes);
        engine::LogCapture log;
        EXPECT_FALSE(SaveManager::Load().has_value());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Filed to load save file!"));
        EXPECT_FALSE(fs::exists(SavePath()));
        auto kept = KeptAside();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadBytes(kept[0]), bytes);
        // Clears the aside file so that the next call in the same test can again expect exactly
        // one.
        fs::remove(kept[0]);
    }

  private:
    TempDir dir_;
};

TEST_F(SaveFile, PathIsTheDataFolderThenSaveDataThenTheFileName) {
    engine::Application::SetPersistentDataPath("/some/where");
    EXPECT_EQ(SaveManager::GetFullPath(), "/some/where/SaveData/GameSave.comp3");
}

TEST_F(SaveFile, SavingCreatesTheFolderAndLoadingGivesTheSameRecords) {
    EXPECT_FALSE(SaveManager::DirectoryExists());
    EXPECT_FALSE(SaveManager::Load().has_value()) << "no file: nothing, silently";
    SaveObject played = PlayedSave();
    ASSERT_TRUE(SaveManager::Save(played));
    EXPECT_TRUE(SaveManager::DirectoryExists());
    EXPECT_TRUE(SaveManager::SaveExists());
    auto loaded = SaveManager::Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, played);
    // Equal records are not enough: encoding the decoded save must give back the reference file
    // byte for byte.
    EXPECT_EQ(ReadBytes(SavePath()), ReadBytes(TestData("played.comp3")));
    // The lock file stays beside the save after a successful write and is not a leftover.
    EXPECT_EQ(FilesInSaveDir(), (std::vector<std::string>{"GameSave.comp3", "GameSave.lock"}));
}

TEST_F(SaveFile, AWriteThatFailsHalfWayLeavesThePreviousSave) {
    SaveObject played = PlayedSave();
    // Guards the access to levels[2] below, since a failed decode gives no levels.
    ASSERT_EQ(played.levels.size(), 6u);
    ASSERT_TRUE(SaveManager::Save(played));
    SaveObject changed = played;
    changed.Money = 1;
    changed.levels[2].cells.clear();
    engine::LogCapture log;
    SaveManager::FailWritesAfterBytesForTesting(100);
    EXPECT_FALSE(SaveManager::Save(changed));
    // The write limit stays in force until it is cleared.
    SaveManager::FailWritesAfterBytesForTesting(std::nullopt);
    EXPECT_FALSE(log.Messages(LogLevel::Error).empty());
    EXPECT_EQ(FilesInSaveDir(), (std::vector<std::string>{"GameSave.comp3", "GameSave.lock"}));
    auto loaded = SaveManager::Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, played);
}

// The game saves every few seconds: a disk that stays full is told once, not at every save, and told
// again when it fails anew after a save that worked.
TEST_F(SaveFile, AFailureThatRepeatsIsLoggedOnceUntilASaveWorks) {
    const SaveObject played = PlayedSave();
    engine::LogCapture log;
    SaveManager::FailWritesAfterBytesForTesting(100);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(SaveManager::Save(played));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(SaveManager::NoticeCount(), 3u) << "the player's line still follows every failed save";
    SaveManager::FailWritesAfterBytesForTesting(std::nullopt);
    ASSERT_TRUE(SaveManager::Save(played));
    EXPECT_EQ(log.Messages(LogLevel::Info).size(), 1u);
    SaveManager::FailWritesAfterBytesForTesting(100);
    EXPECT_FALSE(SaveManager::Save(played));
    SaveManager::FailWritesAfterBytesForTesting(std::nullopt);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
}

TEST_F(SaveFile, EveryTruncationOfARealSaveIsUnreadableAndKept) {
    const auto bytes = ReadBytes(TestData("played.comp3"));
    // Keeps the lengths below distinct and short of the whole file: with more than 1000 bytes,
    // half the size is at least 500, well past 200.
    ASSERT_GT(bytes.size(), 1000u);
    // The codec refuses every shorter prefix...
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto prefix = std::span<const std::uint8_t>(bytes.data(), n);
        ASSERT_FALSE(save_codec::Decode(prefix).save.has_value()) << "prefix of " << n << " bytes";
    }
    // ...and the file storage keeps such files aside (a spread of lengths through every record kind).
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{200}, bytes.size() / 2,
                          bytes.size() - 2, bytes.size() - 1}) {
        ExpectUnreadableAndKept({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)});
    }
}

TEST_F(SaveFile, RandomBytesAreUnreadableAndKept) {
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<std::uint8_t> noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    ExpectUnreadableAndKept(noise);
}

TEST_F(SaveFile, AFolderWhereTheFileShouldBeIsUnreadableAndKept) {
    fs::create_directories(SavePath());
    // The entry inside shows that the folder is set aside whole, with its content.
    WriteBytes(SavePath() / "inside", {1, 2, 3});
    engine::LogCapture log;
    EXPECT_FALSE(SaveManager::Load().has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Filed to load save file!"));
    auto kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(fs::exists(kept[0] / "inside"));
    EXPECT_TRUE(SaveManager::Save(PlayedSave())) << "the fresh start can save again";
}

TEST_F(SaveFile, TwoUnreadableFilesInOneSecondAreBothKept) {
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(SaveDir());
        // The second file must not take the aside name of the first, or only one would be left to
        // count.
        WriteBytes(SavePath(), {static_cast<std::uint8_t>(i)});
        EXPECT_FALSE(SaveManager::Load().has_value());
    }
    EXPECT_EQ(KeptAside().size(), 2u);
}

TEST_F(SaveFile, AFileWhereTheSaveFolderShouldBeFailsTheSave) {
    WriteBytes(SaveDir(), {7});
    engine::LogCapture log;
    EXPECT_FALSE(SaveManager::Save(PlayedSave()));
    EXPECT_FALSE(log.Messages(LogLevel::Error).empty());
    EXPECT_EQ(ReadBytes(SaveDir()), std::vector<std::uint8_t>{7});
}

TEST_F(SaveFile, AnUnreadableFileThatCannotBeSetAsideIsNeverSavedOver) {
    // A data folder so deep that the save's path fits the system's limit but the aside name does not.
    fs::path deep = SaveDir().parent_path();
    while (deep.string().size() < 4060 - 201) deep /= std::string(200, 'd');
    // Each round above adds 201 characters, a slash and 200 letters, and stops between 3859 and
    // 4059; this last name fills up to exactly 4060. The save's path then has 4060 + 9 + 15 = 4084
    // characters, within the 4095 Linux accepts, while ".unreadable-" alone brings the aside name
    // to 4096.
    deep /= std::string(4060 - deep.string().size() - 1, 'e');
    ASSERT_EQ(deep.string().size(), 4060u);
    fs::create_directories(deep / "SaveData");
    engine::Application::SetPersistentDataPath(deep.string());
    const fs::path file = deep / "SaveData" / "GameSave.comp3";
    WriteBytes(file, {1, 2, 3});

    engine::LogCapture log;
    EXPECT_FALSE(SaveManager::Load().has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Filed to load save file!"));
    EXPECT_FALSE(SaveManager::Save(PlayedSave()));
    EXPECT_EQ(ReadBytes(file), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Out of file descriptors, a good save cannot be opened. It is not the save's fault: it stays where it is,
// untouched, and the fresh game this session plays must not save over it.
TEST_F(SaveFile, ASaveThatCannotBeOpenedStaysInPlaceAndIsNotSavedOver) {
    ASSERT_TRUE(SaveManager::Save(PlayedSave()));
    const auto before = ReadBytes(SavePath());

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // dup returns the lowest free descriptor number, which is the first one the next open would
    // get. It is closed again at once, as only the number is needed.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    engine::LogCapture log;
    rlimit exhausted = limit;
    // The limit is one more than the highest number allowed. If 0 to 4 are open, dup gave 5, and a
    // limit of 5 leaves the open ones usable but refuses a new one.
    exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);  // the next descriptor is over the limit
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    // Only the load runs under the lowered limit. Its result is stored and checked after the limit
    // is restored, because the checks themselves need to open files.
    const bool loaded = SaveManager::Load().has_value();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);

    EXPECT_FALSE(loaded);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Filed to load save file!"));
    const auto errors = log.Messages(LogLevel::Error);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& m) {
        return m.find("Too many open files") != std::string::npos;
    }));
    EXPECT_TRUE(KeptAside().empty());
    // An empty save differs from the played one, so a write that slipped through would show in the
    // bytes.
    EXPECT_FALSE(SaveManager::Save(SaveObject{}));
    EXPECT_EQ(ReadBytes(SavePath()), before);
}

// Another copy of the game holds the lock beside the save: this one reads the save and plays, but writes
// nothing and sets nothing aside, and says why.
TEST_F(SaveFile, WhileAnotherCopyHoldsTheLockNothingIsWrittenOrSetAside) {
    ASSERT_TRUE(SaveManager::Save(PlayedSave()));
    const auto good = ReadBytes(SavePath());
    const std::vector<std::uint8_t> unreadable = {1, 2, 3};
    for (const auto& bytes : {good, unreadable}) {
        SCOPED_TRACE(bytes.size());
        SaveManager::ResetForTesting();  // this copy lets go, the other takes the lock
        WriteBytes(SavePath(), bytes);
        // This process plays both copies, so the test relies on a lock taken through one handle
        // also shutting out a second attempt from the same process.
        const engine::files::LockResult other = engine::files::TryLock(SaveManager::LockPath());
        ASSERT_EQ(other.status, engine::files::LockStatus::Held) << other.error;
        engine::LogCapture log;
        // Loading needs no lock: the good bytes still load in the first round, and the unreadable
        // ones fail in the second without being moved.
        EXPECT_EQ(SaveManager::Load().has_value(), bytes == good);
        EXPECT_FALSE(SaveManager::Save(SaveObject{}));
        // A second attempt must be refused as well, not only the first.
        EXPECT_FALSE(SaveManager::Save(SaveObject{}));
        // Released before the checks, so the next round can take the lock again.
        engine::files::Unlock(other.handle);

        EXPECT_EQ(ReadBytes(SavePath()), bytes);
        EXPECT_TRUE(KeptAside().empty());
        EXPECT_EQ(FilesInSaveDir(), (std::vector<std::string>{"GameSave.comp3", "GameSave.lock"}));
        EXPECT_TRUE(log.Contains(LogLevel::Error,
                                 "Another copy of the game is running on this save (it holds " +
                                     SaveManager::LockPath() + "): this copy plays on but does not save."));
        // The lock is already free here, yet saving remains blocked: the refusal lasts for the
        // session, until ResetForTesting.
        EXPECT_TRUE(SaveManager::SavingBlocked());
        EXPECT_EQ(SaveManager::PlayerNotice(), "Not saving: another copy of the game is using this save.");
    }
    // With the other copy gone, a new session saves.
    SaveManager::ResetForTesting();
    EXPECT_TRUE(SaveManager::Save(PlayedSave()));
}

// A data folder so deep that the save, or its folder, or its temporary file, has a path longer than the
// system opens: there is no save, nothing can be saved, and the log and the player are told just that.
TEST_F(SaveFile, APathTooLongToOpenIsToldAsSuchAndClaimsNoSave) {
    // The save's path is 24 characters longer than the data folder's, and SaveData's is 9 longer.
    // At 4070 the save still fits with 4094, so it is the temporary file that does not; at 4072
    // the save reaches 4096, one too many; at 4087 SaveData itself does; at 4095 the data folder
    // alone uses up the limit.
    for (std::size_t length : {4070u, 4072u, 4080u, 4087u, 4095u}) {
        SCOPED_TRACE(length);
        // Without this, the block from the previous length would carry over and hide what this one
        // does.
        SaveManager::ResetForTesting();
        const fs::path deep = DeepFolder(SaveDir().parent_path(), length);
        ASSERT_TRUE(fs::is_directory(deep));
        engine::Application::SetPersistentDataPath(deep.string());
        engine::LogCapture log;
        EXPECT_FALSE(SaveManager::Load().has_value());
        EXPECT_FALSE(SaveManager::Save(PlayedSave()));

        const auto errors = log.Messages(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        // Only the start of the first message is fixed; more text may follow it.
        EXPECT_EQ(errors[0].rfind("Cannot save: the save file's path is too long for this system to open", 0),
                  0u)
            << errors[0];
        // No message may suggest that a save was found, failed to load or was kept, since none
        // exists here.
        for (const std::string& message : errors) {
            for (const char* untrue : {"could not be read", "Filed to load", "left in place", "kept"})
                EXPECT_EQ(message.find(untrue), std::string::npos) << message;
        }
        EXPECT_TRUE(SaveManager::SavingBlocked());
        EXPECT_EQ(SaveManager::PlayerNotice(), "Cannot save: the save folder's path is too long.");
    }
}

TEST_F(SaveFile, DeleteRemovesOnlyAnExistingFile) {
    // With no file there, deleting reports false.
    EXPECT_FALSE(SaveManager::DeleteSave());
    ASSERT_TRUE(SaveManager::Save(PlayedSave()));
    EXPECT_TRUE(SaveManager::DeleteSave());
    EXPECT_FALSE(SaveManager::SaveExists());
}

}  // namespace
