/*
 * Wraps POSIX calls into results that carry a status or a reason, so callers need not read errno
 * themselves. Reads measure a file before memory is taken for it. Replacement hands its steps to
 * StagedReplace, which calls back here for the temporary name, the folder and the write. That name
 * ends in the process id, and the cleanup of leftovers parses the id back out to tell whose file
 * it is. The one shared state is the write limit set for tests.
 */
#include "engine/platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/platform/StagedReplace.h"
#include "engine/platform/StorageFlush.h"

namespace engine::files {
namespace {
namespace fs = std::filesystem;

// Applies to each WriteAll call on its own, not to a running total; empty means no limit.
std::optional<std::size_t> g_failAfterBytes;

std::string ErrorText(int error) {
    return std::strerror(error);
}

// An error of 0 stores Other, so callers can clear an earlier NameTooLong this way.
void Tell(Failure* failure, int error) {
    if (failure != nullptr) *failure = error == ENAMETOOLONG ? Failure::NameTooLong : Failure::Other;
}

// A rename changes the folder's entries, not the file's data, so the folder itself is flushed. A
// folder that cannot be opened is passed over: the rename has already happened.
void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    FlushStorage();  // a browser's store keeps only what is handed to it
}

// rename(2) that fails with EEXIST instead of replacing `to`.
int RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    int renamed = ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    // Only EINVAL goes on to the fallback; other errors, EEXIST included, return with errno intact
    // for RenameAside to read.
    if (renamed == 0 || errno != EINVAL) return renamed;
        // A file system without no-replace renames: check, then rename, below.
#endif
    // Sound only where nothing else renames in the folder meanwhile: one process, as in a browser's page.
    std::string ignored;
    if (Exists(to, ignored).value_or(true)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

std::string TemporaryName(const std::string& path, pid_t process) {
    return path + ".tmp-" + std::to_string(process);
}

// A process id in a temporary file's name ("12345"), or 0 when the text is not one.
pid_t ProcessOf(const std::string& digits) {
    // Nine digits at most keep the sum below in range: 999999999 fits a 32-bit pid_t.
    // std::to_string writes no leading zero, so such a name did not come from TemporaryName.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return 0;
    pid_t process = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        process = process * 10 + (c - '0');
    }
    return process;
}

// EPERM: it runs, under another user. Any other doubt counts as running: its file is kept.
bool IsRunning(pid_t process) {
    // A leftover carrying this id comes from an earlier process that had the same one.
    if (process == ::getpid()) return false;  // this process writes no file while it looks
    // Signal 0 delivers nothing; it only checks whether the process exists.
    return ::kill(process, 0) == 0 || errno != ESRCH;
}

// Closes on every path out.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

// "saves/a.dat" gives "saves"; a bare "a.dat" gives ".", since an empty path cannot be opened as a
// folder.
std::string FolderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string TemporaryNameOf(const std::string& path) {
    return TemporaryName(path, ::getpid());
}

// On failure the bytes already written stay in the file, and the caller has to discard it. With 10
// bytes and a test limit of 4, four are written and then it returns false.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::size_t limit = bytes.size();
    if (g_failAfterBytes) limit = std::min(limit, *g_failAfterBytes);
    std::size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            // Interrupted before anything was written: the same range is tried again.
            if (errno == EINTR) continue;
            error = ErrorText(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (limit < bytes.size()) {
        error = "simulated write failure";
        return false;
    }
    return true;
}

// The status starts as Failed, so the later error paths set only the reason.
ReadResult ReadWholeFile(const std::string& path, std::uintmax_t maxBytes) {
    ReadResult result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::NotFound
                        : errno == ENAMETOOLONG             ? ReadStatus::NameTooLong
                                                            : ReadStatus::Failed;
        result.error = ErrorText(errno);
        return result;
    }
    // Tested before opening, because opening a FIFO for reading would wait for a writer.
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotAFile;
        result.error = "not a regular file";
        return result;
    }
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        result.status = errno == ENOENT ? ReadStatus::NotFound : ReadStatus::Failed;
        result.error = ErrorText(errno);
        return result;
    }
    // Measured again on the open descriptor: the path may have come to name another file since the
    // first look.
    if (::fstat(file.fd, &info) != 0) {
        result.error = ErrorText(errno);
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.error = "file too large";
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < result.bytes.size()) {
        ssize_t n = ::read(file.fd, result.bytes.data() + done, result.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 before the measured size is reached means the file got shorter. The
            // partial bytes are dropped, so a caller never sees half a file; bytes appended after
            // the measurement are not read.
            result.error = n < 0 ? ErrorText(errno) : "the file shrank while it was read";
            result.bytes.clear();
            return result;
        }
        done += static_cast<std::size_t>(n);
    }
    result.status = ReadStatus::Ok;
    return result;
}

// A link whose target is missing still counts as existing, because lstat looks at the link itself.
std::optional<bool> Exists(const std::string& path, std::string& error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    error = ErrorText(errno);
    return std::nullopt;
}

bool ReplaceAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error,
                       Failure* failure) {
    StagedReplace replace;
    if (!replace.Begin(path, bytes, error, failure, /*inBackground=*/false) ||
        !replace.Commit(error, failure))
        return false;
    replace.Finish();
    return true;
}

// For "saves/a.dat" the prefix is "a.dat.tmp-", so "a.dat.tmp-12345" yields process 12345. Names
// are collected first and removed after the folder is closed, so the listing does not change while
// it is read.
int RemoveStaleTemporaryFiles(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = fs::path(path).filename().string() + ".tmp-";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const pid_t process = ProcessOf(name.substr(prefix.size()));
        if (process > 0 && !IsRunning(process)) stale.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& file : stale) {
        struct stat info {};
        // Only what a write leaves: a regular file, never a folder or a link of the same name.
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(file.c_str()) == 0)
            ++removed;
    }
    return removed;
}

void FailWritesPastTheFileSizeLimit() {
#ifdef SIGXFSZ
    ::signal(SIGXFSZ, SIG_IGN);
#endif
}

// Unlike Exists, a path that runs through a non-folder (ENOTDIR) is an error here, not Nothing.
std::optional<EntryKind> KindAt(const std::string& path, std::string& error) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return EntryKind::Nothing;
        error = ErrorText(errno);
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode)) return EntryKind::RegularFile;
    if (S_ISLNK(info.st_mode)) return EntryKind::SymbolicLink;
    if (S_ISDIR(info.st_mode)) return EntryKind::Folder;
    if (S_ISFIFO(info.st_mode)) return EntryKind::Fifo;
    if (S_ISSOCK(info.st_mode)) return EntryKind::Socket;
    return EntryKind::Device;
}

std::optional<std::string> RenameAside(const std::string& path, const std::string& base, std::string& error,
                                       bool& vanished) {
    vanished = false;
    std::string aside = base;
    for (int n = 1;; ++n) {
        if (RenameNoReplace(path.c_str(), aside.c_str()) == 0) {
            // Flushes the folder of `path` only, which covers both names when `base` lies beside
            // it.
            SyncFolder(FolderOf(path));
            return aside;
        }
        if (errno != EEXIST) break;
        aside = base + "-" + std::to_string(n);
    }
    vanished = errno == ENOENT;
    error = ErrorText(errno);
    return std::nullopt;
}

// Folders that already exist count as success. `failure` is written on success too, as Other, so
// only the return value tells the outcome.
bool CreateFolders(const std::string& path, std::string& error, Failure* failure) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) error = ec.message();
    Tell(failure, ec == std::errc::filename_too_long ? ENAMETOOLONG : 0);
    return !ec;
}

// The returned handle owns the open descriptor, and the lock lives as long as it does. O_CLOEXEC
// keeps a program started through exec from inheriting it and holding the lock on.
LockResult TryLock(const std::string& path) {
    LockResult result;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        result.status = errno == ENAMETOOLONG ? LockStatus::NameTooLong : LockStatus::Failed;
        result.error = ErrorText(errno);
        return result;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // errno is used up before the close below, which may overwrite it.
        result.status = errno == EWOULDBLOCK ? LockStatus::HeldByAnother : LockStatus::Failed;
        result.error = ErrorText(errno);
        ::close(fd);
        return result;
    }
    result.status = LockStatus::Held;
    result.handle = fd;
    return result;
}

// The lock file itself stays on disk. A negative handle, as in a LockResult that is not Held, is
// ignored.
void Unlock(int handle) {
    if (handle >= 0) ::close(handle);  // closing the only descriptor releases the lock
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// A folder with something in it is not removed; that, like other errors, gives false without a
// reason.
bool Remove(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec);
}

// Stays in force until called again with an empty value; 0 fails a non-empty write before its
// first byte.
void FailWritesAfterBytesForTesting(std::optional<std::size_t> bytes) {
    g_failAfterBytes = bytes;
}

// Two calls within one second give the same name; RenameAside then adds "-1" and so on. The stamp
// takes 16 characters and its terminator, well inside the buffer.
std::string UnreadableAsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return path + ".unreadable-" + stamp;
}

}  // namespace engine::files
