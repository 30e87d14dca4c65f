#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/SaveObject.h"
#include "engine/platform/Files.h"

// The game's single save file, in MS-NRBF, under the persistent data folder.
//
// A save never destroys the previous one: the new file is written beside it, flushed to disk, then renamed
// over it. A file that cannot be read is renamed aside (its bytes kept) before a fresh start can save. While
// a copy of the game runs it holds a lock file beside the save; a second copy on the same folder plays on but
// never saves.
class SaveManager {
  public:
    SaveManager() = delete;

    static constexpr const char* directory = "SaveData";
    static constexpr const char* fileName = "GameSave.comp3";
    static constexpr const char* lockFileName = "GameSave.lock";

    static std::string GetFullPath();
    static std::string GetDirectoryPath();
    static std::string LockPath();
    static bool DirectoryExists();
    static bool SaveExists();
    // False when the file could not be written; the previous save is then left as it was. Every step at
    // once (StagedSave takes them a frame at a time).
    static bool Save(const SaveObject& so);
    // The parts of a save that StagedSave takes: the checks before writing (blocked, the folder, the lock)
    // and the encoding, false when there is nothing to write (told as Save tells it; `saveThere`: whether
    // an earlier save stands, when that can be told); then a write that failed, or one that worked.
    static bool PrepareWrite(const SaveObject& so, std::vector<std::uint8_t>& bytes,
                             std::optional<bool>& saveThere);
    static void WriteFailed(const std::string& error, engine::files::Failure failure,
                            std::optional<bool> saveThere);
    static void WriteSucceeded();
    // Nothing when there is no file or it is unreadable (then it is kept aside and the log says where).
    static std::optional<SaveObject> Load();
    static bool DeleteSave();
    // Six records at least, a current mine among them, and records that can be built into a mine: floor
    // counts within the cell lists, a whole layer to dig when there is no floor, finite positions (within
    // +-1e6 across) and heights (the depth within +-1e8, the rest within 1e5 more: what play can produce),
    // loose and stacked pieces of the three piece kinds, upgrade levels and a crew a game can reach, and a
    // miner count that matches the crew, each record's mineIndex its place. Anything else cannot be played;
    // `why`, when given, is set to the first reason found.
    static bool IsUsableSave(const SaveObject& save, std::string* why = nullptr);
    // A record's place in the save says which mine it is: an index that says otherwise (record 1 calling
    // itself mine 2) is set to the place, with a warning in the log.
    static void MendMineIndices(SaveObject& save);
    // The mends Load makes before it judges a save: the indices, then the crew counts.
    static void MendSave(SaveObject& save);
    // The miner count is what the hire price checks, the miners are what plays: a count that does not match
    // a crew that can be is set to the crew's size (Load does this before its check).
    static void MendCrewCounts(SaveObject& save);

    // The last save problem in words for the player (one short line), and how many there have been: a
    // screen label shows a new one when the count changes.
    static const std::string& PlayerNotice();
    static std::uint64_t NoticeCount();
    // True when this session will not write the save: the file there could not be read or set aside,
    // another copy of the game holds the lock, or the save's path is too long to open.
    static bool SavingBlocked();

    // Tests: make the next writes fail after this many bytes, as a full disk or a crash would.
    static void FailWritesAfterBytesForTesting(std::optional<std::size_t> bytes);
    // Tests: forget why saving was blocked, and let go of the lock.
    static void ResetForTesting();

  private:
    static void SetAsideUnreadable(const std::string& path);
};
