#include "economy/SaveManager.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <vector>

#include "economy/SaveObjectCodec.h"
#include "engine/Application.h"
#include "engine/ClassState.h"
#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {
// A save far larger than any mine could produce is not read into memory.
constexpr std::uintmax_t kMaxSaveBytes = 256u * 1024u * 1024u;

std::optional<std::size_t> g_failAfterBytes;
// An unreadable file that could not be renamed aside must not be overwritten by a later save.
bool g_saveBlocked = false;

std::string ErrorText(int error) {
    return std::strerror(error);
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// Writes all bytes or reports why not; honours the test fault.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::size_t limit = bytes.size();
    if (g_failAfterBytes) limit = std::min(limit, *g_failAfterBytes);
    std::size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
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

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = ErrorText(errno);
        ::close(fd);
        return false;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxSaveBytes) {
        error = "file too large";
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? ErrorText(errno) : "file shrank while reading";
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

std::string SaveManager::GetDirectoryPath() {
    return engine::Application::PersistentDataPath() + "/" + directory;
}

std::string SaveManager::GetFullPath() {
    return engine::Application::PersistentDataPath() + "/" + directory + "/" + fileName;
}

bool SaveManager::DirectoryExists() {
    std::error_code ec;
    return fs::is_directory(GetDirectoryPath(), ec);
}

bool SaveManager::SaveExists() {
    std::error_code ec;
    return fs::exists(fs::symlink_status(GetFullPath(), ec));
}

bool SaveManager::Save(const SaveObject& so) {
    const std::string path = GetFullPath();
    if (g_saveBlocked) {
        engine::Log::Error("Save skipped: the unreadable save at " + path + " could not be set aside.");
        return false;
    }
    std::error_code ec;
    fs::create_directories(GetDirectoryPath(), ec);
    if (ec) {
        engine::Log::Error("Could not create the save folder " + GetDirectoryPath() + ": " + ec.message());
        return false;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = save_codec::Encode(so);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Could not encode the save: ") + e.what() +
                           "; the previous save is kept.");
        return false;
    }
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const std::string reason = ErrorText(errno);
        engine::Log::Error("Could not write the save file " + temp + ": " + reason);
        return false;
    }
    std::string error;
    bool ok = WriteAll(fd, bytes, error);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = ErrorText(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = ErrorText(errno);
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = ErrorText(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        engine::Log::Error("Could not write the save file " + path + ": " + error +
                           "; the previous save is kept.");
        return false;
    }
    SyncDirectory(GetDirectoryPath());
    return true;
}

std::optional<SaveObject> SaveManager::Load() {
    const std::string path = GetFullPath();
    std::error_code statError;
    const bool exists = fs::exists(fs::symlink_status(path, statError));
    if (statError && statError != std::errc::no_such_file_or_directory) {
        // Whether a save is there cannot even be told: never let a fresh start save over it.
        g_saveBlocked = true;
        engine::Log::Error("Filed to load save file!");
        engine::Log::Error("The save file " + path + " cannot be reached (" + statError.message() +
                           "); this session will not save over it.");
        return std::nullopt;
    }
    if (!exists) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::optional<SaveObject> save;
    if (ReadWholeFile(path, bytes, error)) {
        save_codec::DecodeResult result = save_codec::Decode(bytes);
        if (result.save && !IsUsableSave(*result.save)) {
            error = "the save does not hold six mine records with a current mine among them";
        } else if (result.save) {
            save = std::move(result.save);
        } else {
            error = result.error;
        }
    }
    if (save) return save;
    engine::Log::Error("Filed to load save file!");
    engine::Log::Error("The save file " + path + " is unreadable (" + error + ").");
    SetAsideUnreadable(path);
    return std::nullopt;
}

void SaveManager::SetAsideUnreadable(const std::string& path) {
    const std::string base = path + ".unreadable-" + UtcStamp();
    std::string aside = base;
    int error = 0;
    for (int n = 1;; ++n) {
        // Never replaces a file kept aside earlier: a taken name moves on to the next number.
        int renamed = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {  // a file system without no-replace renames
            std::error_code ec;
            if (fs::exists(fs::symlink_status(aside, ec))) {
                errno = EEXIST;
            } else {
                renamed = ::rename(path.c_str(), aside.c_str());
            }
        }
        if (renamed == 0) {
            SyncDirectory(GetDirectoryPath());
            engine::Log::Warning("The unreadable save file was kept as " + aside + "; a new game starts.");
            return;
        }
        error = errno;
        if (error != EEXIST) break;
        aside = base + "-" + std::to_string(n);
    }
    if (error == ENOENT) return;  // it went away meanwhile: nothing left to protect
    g_saveBlocked = true;
    engine::Log::Error("The unreadable save file could not be set aside (" + ErrorText(error) +
                       "); it is left in place and this session will not save over it.");
}

bool SaveManager::IsUsableSave(const SaveObject& save) {
    auto isMine = [](std::int32_t index) { return index >= 1 && index <= SaveObject::kMineCount; };
    // The current record's index becomes the next file's Level, so it must name a mine too.
    return save.levels.size() >= static_cast<std::size_t>(SaveObject::kMineCount) && isMine(save.Level) &&
           isMine(save.levels[static_cast<std::size_t>(save.Level - 1)].mineIndex);
}

bool SaveManager::DeleteSave() {
    if (!SaveExists()) return false;
    std::error_code ec;
    return fs::remove(GetFullPath(), ec);
}

namespace {
const bool kResetRegistered = (engine::RegisterClassStateReset(&SaveManager::ResetForTesting), true);
}

void SaveManager::FailWritesAfterBytesForTesting(std::optional<std::size_t> bytes) {
    g_failAfterBytes = bytes;
}

void SaveManager::ResetForTesting() {
    g_failAfterBytes.reset();
    g_saveBlocked = false;
}
