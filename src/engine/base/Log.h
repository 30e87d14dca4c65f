#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

// The game's log: information, warning, error. Messages go to stderr (from the print level up) and to the
// log file when one is open, unless a capture is active.
class Log {
  public:
    // A log file stops taking messages beyond this size, so that a long session cannot fill the disk.
    static constexpr std::size_t kDefaultFileBytes = 4 * 1024 * 1024;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Messages below this level are not printed (the log file and captures still see everything).
    static void SetPrintLevel(LogLevel level);

    // Every message from now on also goes to the file at `path`, whatever the print level. The previous
    // run's file is kept as `previousPath` (replacing the one before it), so a crash's log survives one
    // restart and the folder never holds more than two. False with the reason when it cannot be opened; a
    // previous file that cannot be kept is started over, and then `error` says so though the call is true.
    static bool OpenFile(const std::string& path, const std::string& previousPath, std::string& error,
                         std::size_t maxBytes = kDefaultFileBytes);
    static void CloseFile();
};

// Collects every message written while it lives, instead of printing them. Captures nest; the innermost wins.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    // Messages of one level, in order.
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view message) const;
    void Clear() { entries_.clear(); }

  private:
    friend class Log;
    std::vector<LogEntry> entries_;
    LogCapture* outer_;
};

}  // namespace engine
