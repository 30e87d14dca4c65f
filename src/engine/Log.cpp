/*
 * Sends each message to the innermost live capture, or to stderr when there is none and the level
 * reaches the threshold. Captures form a stack through outer_, so they must end in reverse order
 * of construction.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_printLevel = LogLevel::Info;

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
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (g_capture != nullptr) {
        g_capture->entries_.push_back({level, std::string(message)});
        return;
    }
    // Relies on LogLevel being declared in rising severity: with the threshold at Warning, Info is
    // dropped and Error still printed.
    if (level < g_printLevel) return;
    // A string_view need not end in a null character, so its length goes along as the precision.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
}

void Log::SetPrintLevel(LogLevel level) {
    g_printLevel = level;
}

LogCapture::LogCapture() : outer_(g_capture) {
    g_capture = this;
}
LogCapture::~LogCapture() {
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
