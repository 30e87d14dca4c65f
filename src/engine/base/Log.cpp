/*
 * Each message takes one of two paths: into the innermost living capture, or to the open log file
 * and then, from the print level up, to stderr. OpenFile starts the byte count and the full flag
 * afresh; once the file reaches its limit or a write fails, it takes nothing more until the next
 * OpenFile.
 */
#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {
// Top of a stack of captures linked through outer_; null lets messages through to the file and
// stderr.
LogCapture* g_capture = nullptr;
LogLevel g_printLevel = LogLevel::Info;
std::FILE* g_file = nullptr;
std::size_t g_fileBytes = 0;  // written to the file so far
std::size_t g_fileLimit = 0;
bool g_fileFull = false;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "[info] ";
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
    }
    return "";
}

void WriteToFile(LogLevel level, std::string_view message) {
    if (g_file == nullptr || g_fileFull) return;
    const std::size_t bytes = std::strlen(Prefix(level)) + message.size() + 1;
    // With a limit of 100 and 90 bytes written, an info message of 5 characters needs 7 + 5 + 1 =
    // 13, so it is left out and the notice goes in instead. The notice itself may pass the limit,
    // but only once per file.
    if (g_fileBytes + bytes > g_fileLimit) {
        std::fputs("[warning] The log file is full: later messages are not written to it.\n", g_file);
        std::fflush(g_file);
        g_fileFull = true;
        return;
    }
    std::fprintf(g_file, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    // Line by line: the last lines before a crash are the ones that matter.
    if (std::fflush(g_file) != 0 || std::ferror(g_file) != 0) {
        // A full disk or the file-size limit: the terminal still shows what matters.
        std::fprintf(
            stderr,
            "[warning] The log file could not be written (%s): later messages are not written to it.\n",
            std::strerror(errno));
        // The full flag also marks a failed file, so the warning above is printed once and not for
        // every message.
        g_fileFull = true;
        return;
    }
    g_fileBytes += bytes;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (g_capture != nullptr) {
        g_capture->entries_.push_back({level, std::string(message)});
        return;
    }
    // Comes before the print level check, so that the file also gets the messages stderr leaves
    // out.
    WriteToFile(level, message);
    if (level < g_printLevel) return;
    // The precision bounds the text because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}

bool Log::OpenFile(const std::string& path, const std::string& previousPath, std::string& error,
                   std::size_t maxBytes) {
    // The open file may be the one at `path`, so it is closed before the rename.
    CloseFile();
    // With an error code, exists does not throw; a path it cannot query counts as absent and the
    // rename is skipped.
    std::error_code missing;
    if (std::filesystem::exists(path, missing) && std::rename(path.c_str(), previousPath.c_str()) != 0) {
        // The old log stays where it is and is started over: it must not grow run after run.
        error = std::string("cannot keep the previous log as ") + previousPath + ": " + std::strerror(errno);
    }
    g_file = std::fopen(path.c_str(), "w");
    if (g_file == nullptr) {
        error = std::string("cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    g_fileBytes = 0;
    g_fileLimit = maxBytes;
    g_fileFull = false;
    return true;
}

void Log::CloseFile() {
    if (g_file != nullptr) std::fclose(g_file);
    g_file = nullptr;
}

void Log::SetPrintLevel(LogLevel level) {
    g_printLevel = level;
}

LogCapture::LogCapture() : outer_(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    // Captures must end in the reverse order of their creation, or this would restore a pointer to
    // one already gone.
    g_capture = outer_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.level == level) out.push_back(e.message);
    }
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    for (const auto& e : entries_) {
        if (e.level == level && e.message == message) return true;
    }
    return false;
}

}  // namespace engine
