#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File access for game data: whole-file reads, atomic replacement and setting a file aside. The POSIX calls
// live here so that game code only decides what to do; another platform (a browser's storage) swaps this
// file.
namespace engine::files {

enum class ReadStatus {
    Ok,
    NotFound,
    NotAFile,     // something else (a folder) stands at the path
    TooLarge,     // larger than the caller allows: never read into memory
    NameTooLong,  // the path is longer than the system opens: no file can be read or written there
    Failed,  // it is there, but could not be opened, inspected or read (permissions, I/O, no descriptors)
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::vector<std::uint8_t> bytes;
    std::string error;  // why, for every status but Ok
};

ReadResult ReadWholeFile(const std::string& path, std::uintmax_t maxBytes);

// Whether anything stands at the path (without following a symbolic link). Null when that cannot be told.
std::optional<bool> Exists(const std::string& path, std::string& error);

// Failures that callers answer differently from the rest.
enum class Failure {
    Other,
    NameTooLong,  // a path longer than the system opens
};

// Writes the bytes to a temporary file beside `path` (its name unique to this process), flushes it to disk,
// renames it over `path` and flushes the folder: a crash at any point leaves either the old file or the new
// one. False with the reason when it failed; the old file is then untouched and the temporary file removed.
bool ReplaceAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error,
                       Failure* failure = nullptr);

// The parts of ReplaceAtomically that StagedReplace (the same replacement, a step at a time) shares: the
// temporary file's name beside `path` for this process, the folder to flush after the rename, and a write of
// all the bytes (cut short as FailWritesAfterBytesForTesting asks).
std::string TemporaryNameOf(const std::string& path);
std::string FolderOf(const std::string& path);
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, std::string& error);

// Removes the temporary files ReplaceAtomically left beside `path` when a process was killed mid-write: those
// of processes that are no longer running (and this one's, which writes none while this runs). A running
// process's file is never touched. How many were removed.
int RemoveStaleTemporaryFiles(const std::string& path);

// A write beyond the process's file-size limit (`ulimit -f`) fails with an error, as on a full disk,
// instead of ending the program with SIGXFSZ. Called once at start.
void FailWritesPastTheFileSizeLimit();

// What stands at a path, without following a symbolic link.
enum class EntryKind { Nothing, RegularFile, SymbolicLink, Folder, Fifo, Device, Socket };
// Null with the reason when that cannot be told.
std::optional<EntryKind> KindAt(const std::string& path, std::string& error);

// The name an unreadable file is kept aside under: `path.unreadable-20261225T143000Z` (UTC, so that two kept
// files sort by when they were found).
std::string UnreadableAsideName(const std::string& path);

// Renames `path` to `base`, or `base-1`, `base-2`, ... — never over an existing file. The name used, or
// null with the reason (`vanished` tells that `path` was no longer there).
std::optional<std::string> RenameAside(const std::string& path, const std::string& base, std::string& error,
                                       bool& vanished);

bool CreateFolders(const std::string& path, std::string& error, Failure* failure = nullptr);

enum class LockStatus {
    Held,
    HeldByAnother,  // another process (or another open of the file) holds it
    NameTooLong,
    Failed,
};

struct LockResult {
    LockStatus status = LockStatus::Failed;
    int handle = -1;    // while Held
    std::string error;  // why, for every status but Held
};

// Takes an exclusive lock on the file at `path` (created when missing) without waiting. It lasts until
// Unlock or the end of the process: a copy that crashes never leaves it held.
LockResult TryLock(const std::string& path);
void Unlock(int handle);
bool IsFolder(const std::string& path);
// False when nothing was removed.
bool Remove(const std::string& path);

// Tests: make writes fail after this many bytes, as a full disk or a crash would.
void FailWritesAfterBytesForTesting(std::optional<std::size_t> bytes);

}  // namespace engine::files
