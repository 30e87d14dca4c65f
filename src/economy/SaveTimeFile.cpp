/*
 * Keeps one wall-clock time as a single text line, a fixed key followed by decimal seconds. Write
 * goes through ToText and replaces the file as a whole; Read loads at most a fixed number of bytes
 * and hands them to Parse, which accepts one number in range. Failures come back as an empty
 * result or false with a reason in the string argument.
 */
#include "economy/SaveTimeFile.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Files.h"

namespace files = engine::files;

namespace {
constexpr const char* kKey = "saved_at=";
}  // namespace

std::string SaveTimeFile::DefaultPath() {
    return engine::Application::PersistentDataPath() + "/SaveData/" + kFileName;
}

std::string SaveTimeFile::ToText(double unixSeconds) {
    char buffer[64];
    // The upper limit 1e11 takes 26 characters with key, decimals and newline, so 64 leaves room.
    std::snprintf(buffer, sizeof buffer, "%s%.3f\n", kKey, unixSeconds);
    return buffer;
}

std::optional<double> SaveTimeFile::Parse(const std::string& text) {
    std::string_view rest(text);
    const std::string_view key(kKey);
    // substr shortens its count to the text, so input shorter than the key compares unequal.
    if (rest.substr(0, key.size()) != key) return std::nullopt;
    rest.remove_prefix(key.size());
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
    // A plain decimal number only: strtod alone would also take spaces, hexadecimal and "inf". (The
    // browser build's library has no from_chars for doubles.)
    if (!(std::isdigit(static_cast<unsigned char>(rest.front())) || rest.front() == '-')) return std::nullopt;
    for (const char c : rest) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' && c != '+' &&
            c != '-')
            return std::nullopt;
    }
    // strtod needs a terminating zero, which a view into the text does not give at its trimmed
    // end.
    const std::string number(rest);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(number.c_str(), &end);
    // The end check refuses what passes the character filter but is no single number: for "1-2"
    // strtod stops after the 1.
    if (errno == ERANGE || end != number.c_str() + number.size() || !std::isfinite(value) ||
        value < kEarliest || value > kLatest)
        return std::nullopt;
    return value;
}

std::optional<double> SaveTimeFile::Read(const std::string& path, std::string& why) {
    const files::ReadResult read = files::ReadWholeFile(path, kMaxFileBytes);
    if (read.status != files::ReadStatus::Ok) {
        why = read.status == files::ReadStatus::NotFound ? "no file" : read.error;
        return std::nullopt;
    }
    const std::optional<double> value = Parse(std::string(read.bytes.begin(), read.bytes.end()));
    if (!value) why = "not a time from 1970 to the year 5000";
    return value;
}

bool SaveTimeFile::Write(const std::string& path, double unixSeconds, std::string& error) {
    const std::size_t slash = path.rfind('/');
    // A bare file name or one directly under "/" has no folder to make.
    if (slash != std::string::npos && slash > 0 && !files::CreateFolders(path.substr(0, slash), error))
        return false;
    const std::string text = ToText(unixSeconds);
    return files::ReplaceAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

double SaveTimeFile::Now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
