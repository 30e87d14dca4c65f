/*
 * Provokes save problems through SaveManager and checks the one line the player gets to read. The
 * first fixture puts a SaveNotice and its label into a bare scene and advances frames by hand, so
 * both the wording and the time a line stays up can be checked. The later tests plant the problem
 * on disk before the whole game is built and read the line from its panel. SaveManager's state
 * outlives a single cause, so it is reset before each case in the table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "economy/SaveManager.h"
#include "economy/SaveNotice.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/ui/TextLabel.h"
#include "support/MineWorld.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"
#include "support/WorldTest.h"

namespace {
namespace fs = std::filesystem;

class SaveNoticeLine : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        UseDataFolder(dir_.path());
        auto& object = scene().CreateGameObject("notice");
        label = &object.AddComponent<engine::ui::TextLabel>();
        notice = &object.AddComponent<SaveNotice>();
        notice->label = label;
        // Shorter than the three seconds the table test waits, so a passing line has gone by then
        // and only a lasting one remains.
        notice->showSeconds = 2;
    }
    // Creates SaveData itself because the tests write the save and take the lock there before
    // SaveManager has saved anything. Resetting savePath keeps it on the folder now in use.
    void UseDataFolder(const fs::path& folder) {
        engine::Application::SetPersistentDataPath(folder.string());
        fs::create_directories(folder / "SaveData");
        savePath = folder / "SaveData" / "GameSave.comp3";
    }
    // A save folder so deep that the save's path fits the system's limit but the set-aside name does not:
    // an unreadable file there stays in place and blocks saving.
    void UseFolderTooDeepToSetAside() {
        // Each step adds 201 characters, so the loop ends between 3859 and 4059 and the last name
        // needs at most 200. From 20 characters it stops at 4040, and 19 more after a slash make
        // 4060. The save's path is 24 longer, 4084, which fits Linux's 4095; ".unreadable-" alone
        // adds 12 and passes it.
        fs::path deep = dir_.path();
        while (deep.string().size() < 4060 - 201) deep /= std::string(200, 'd');
        deep /= std::string(4060 - deep.string().size() - 1, 'e');
        UseDataFolder(deep);
    }
    // The lock beside the save, taken as a second process would: a separate open of the file.
    void HoldLockAsAnotherCopy() {
        const engine::files::LockResult lock = engine::files::TryLock(SaveManager::LockPath());
        ASSERT_EQ(lock.status, engine::files::LockStatus::Held) << lock.error;
        otherLock_ = lock.handle;
    }
    void ReleaseOtherCopysLock() {
        engine::files::Unlock(otherLock_);
        // TearDown releases again after the table test has done so; the -1 keeps an old handle
        // from being unlocked twice.
        otherLock_ = -1;
    }
    void TearDown() override {
        // Done here as well as in the test body, because a failed ASSERT leaves the body early
        // with the lock still held.
        ReleaseOtherCopysLock();
        WorldTest::TearDown();
    }
    void Seconds(float seconds) {
        // Steps of a tenth of a second: Seconds(3) runs 30 frames. A fraction below a tenth is
        // dropped.
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i) Frame(0.1f);
    }

    TempDir dir_;
    fs::path savePath;
    engine::ui::TextLabel* label = nullptr;
    SaveNotice* notice = nullptr;
    int otherLock_ = -1;
};

struct NoticeCase {
    const char* what;
    std::function<void()> cause;
    const char* line;
    bool lasts;  // stays while this session cannot save
};

TEST_F(SaveNoticeLine, EachSaveProblemIsToldInOneLine) {
    // The causes run in this order on one fixture. The last two move the data folder and nothing
    // moves it back, so a case added after them must choose its own folder.
    const NoticeCase cases[] = {
        {"unreadable, kept aside",
         [this] {
             WriteBytes(savePath, {1, 2, 3});
             EXPECT_FALSE(SaveManager::Load());
         },
         "Save unreadable: kept aside, a new game started.", false},
        {"write failed, no save yet",
         [this] {
             fs::remove(savePath);
             SaveManager::FailWritesAfterBytesForTesting(10);
             EXPECT_FALSE(SaveManager::Save(SaveObject{}));
         },
         "Could not save: nothing has been saved.", false},
        {"write failed over a save",
         [] {
             // This save has to work although the case before left writes failing, so it relies on
             // the reset between cases. It also provides the earlier save that the line speaks of.
             EXPECT_TRUE(SaveManager::Save(SaveObject{}));
             SaveManager::FailWritesAfterBytesForTesting(10);
             EXPECT_FALSE(SaveManager::Save(SaveObject{}));
         },
         "Could not save: your last save is kept.", false},
        {"another copy of the game holds the lock",
         [this] {
             HoldLockAsAnotherCopy();
             EXPECT_FALSE(SaveManager::Load());
             EXPECT_FALSE(SaveManager::Save(SaveObject{}));
         },
         "Not saving: another copy of the game is using this save.", true},
        {"unreadable and cannot be set aside",
         [this] {
             UseFolderTooDeepToSetAside();
             WriteBytes(savePath, {1, 2, 3});
             EXPECT_FALSE(SaveManager::Load());
         },
         "Save unreadable and left in place: it is not saved over.", true},
        {"the save's path is too long to open",
         [this] {
             // With the folder at 4080 characters the save's path comes to 4104, too long even to
             // open, whereas the case above could still open its file.
             engine::Application::SetPersistentDataPath(DeepFolder(dir_.path(), 4080).string());
             EXPECT_FALSE(SaveManager::Load());
             EXPECT_FALSE(SaveManager::Save(SaveObject{}));
         },
         "Cannot save: the save folder's path is too long.", true},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the cause: it also lets go of SaveManager's own lock, which the
        // previous case may have taken and which would keep HoldLockAsAnotherCopy from getting it.
        SaveManager::ResetForTesting();
        Frame(0.1f);
        ASSERT_EQ(label->text(), "");
        c.cause();
        Frame(0.1f);
        EXPECT_EQ(label->text(), c.line);
        Seconds(3);
        EXPECT_EQ(label->text(), c.lasts ? c.line : "");
        // A lasting line is still on the label here, and the next pass starts by asserting an
        // empty one.
        label->SetText("");
        ReleaseOtherCopysLock();
    }
}

TEST_F(SaveNoticeLine, ASkippedSaveIsToldAgainWhileNothingCanBeSaved) {
    UseFolderTooDeepToSetAside();
    WriteBytes(savePath, {1, 2, 3});
    EXPECT_FALSE(SaveManager::Load());
    // Gives the load's own line a frame first, so the text checked below is the one the refused
    // save put in its place.
    Frame(0.1f);
    EXPECT_FALSE(SaveManager::Save(SaveObject{}));
    Frame(0.1f);
    EXPECT_EQ(label->text(), "Not saved: your old save is kept as it was.");
    EXPECT_EQ(ReadBytes(savePath), (std::vector<std::uint8_t>{1, 2, 3}));
}

// The assembled game shows a problem of its own start-up, which happens before any frame.
class GameNotice : public MineWorld {};

TEST_F(GameNotice, AnUnreadableSaveAtStartShowsOnScreenAndTheGameGoesOn) {
    const fs::path folder = engine::Application::PersistentDataPath();
    fs::create_directories(folder / "SaveData");
    // Has to be on disk before Build, which is where the game loads its save.
    WriteBytes(folder / "SaveData" / "GameSave.comp3", {0, 1, 0, 0, 0});
    Build();
    EXPECT_EQ(objects().panel.noticeLine->text(), "Save unreadable: kept aside, a new game started.");
    EXPECT_EQ(record().mineIndex, 1);
    EXPECT_TRUE(SaveManager::Load().has_value()) << "the fresh game saved";
}

TEST_F(GameNotice, AnotherCopyOfTheGameOnTheFolderShowsOnScreenAndTheGameGoesOn) {
    const fs::path folder = engine::Application::PersistentDataPath();
    fs::create_directories(folder / "SaveData");
    const engine::files::LockResult other = engine::files::TryLock(SaveManager::LockPath());
    ASSERT_EQ(other.status, engine::files::LockStatus::Held) << other.error;
    Build();
    // Held for the whole of Build, so the start-up load and any save in it meet the lock. The
    // checks after it need only what start-up left behind.
    engine::files::Unlock(other.handle);
    EXPECT_EQ(objects().panel.noticeLine->text(), "Not saving: another copy of the game is using this save.");
    EXPECT_EQ(record().mineIndex, 1);
    EXPECT_FALSE(SaveManager::SaveExists()) << "the fresh game did not save";
}

}  // namespace
