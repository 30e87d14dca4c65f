/*
 * Parses a small key=value text into a list of lines, answers and changes values on that list, and
 * writes it back. Comments, blank lines and unknown keys stay in the list in their order, so a
 * load followed by a save keeps them. Known keys are checked against one table of allowed values
 * both when parsing and when setting. Load moves an unreadable file aside; if that fails, it
 * raises a flag that makes Save refuse until a later Load resets it.
 */
#include "economy/GameSettings.h"

#include <algorithm>
#include <array>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"

namespace files = engine::files;

namespace {
struct Known {
    std::string_view key;
    std::array<std::string_view, 4> values;  // the first is the default; empty ones are unused
};
constexpr Known kKnown[] = {
    {GameSettings::kSound, {"on", "off"}},
    {GameSettings::kOffline, {"on", "off"}},
};

const Known* FindKnown(std::string_view key) {
    for (const Known& k : kKnown) {
        if (k.key == key) return &k;
    }
    return nullptr;
}

bool Takes(const Known& known, std::string_view value) {
    // Unused slots of the array are empty views, so an empty value has to be refused before the
    // search would match one.
    return !value.empty() && std::find(known.values.begin(), known.values.end(), value) != known.values.end();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string GameSettings::DefaultPath() {
    return engine::Application::PersistentDataPath() + "/SaveData/" + kFileName;
}

// Stops at the first bad line and reports its number, counted from 1 and including comments and
// blank lines; no partly read settings come back.
std::optional<GameSettings> GameSettings::Parse(std::string_view text, std::string& error) {
    GameSettings settings;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        for (const char c : raw) {
            // Through unsigned char, bytes of 0x80 and up in UTF-8 text do not turn negative and
            // pass for control characters.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 && c != '\t' && c != '\r') {
                error = where + "a control character";
                return std::nullopt;
            }
        }
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') {
            settings.lines_.push_back({"", std::string(line)});
            continue;
        }
        const std::size_t equals = line.find('=');
        const std::string_view key = Trim(line.substr(0, std::min(equals, line.size())));
        if (equals == std::string_view::npos || key.empty()) {
            error = where + "not key=value";
            return std::nullopt;
        }
        // Only the first equals sign splits: a = b=c gives key a and value b=c.
        const std::string_view value = Trim(line.substr(equals + 1));
        if (const Known* known = FindKnown(key); known != nullptr && !Takes(*known, value)) {
            error = where + std::string(key) + " cannot be '" + std::string(value) + "'";
            return std::nullopt;
        }
        settings.lines_.push_back({std::string(key), std::string(value)});
    }
    return settings;
}

std::string GameSettings::ToText() const {
    std::string text;
    for (const Line& line : lines_)
        text += line.key.empty() ? line.value + "\n" : line.key + "=" + line.value + "\n";
    return text;
}

std::optional<std::string> GameSettings::Value(std::string_view key) const {
    // The last line of a key counts, as a reader going down the file would take it.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->key == key) return it->value;
    }
    // An unset known key falls back to the first entry, so sound reads on without a file.
    if (const Known* known = FindKnown(key)) return std::string(known->values[0]);
    return std::nullopt;
}

bool GameSettings::SetValue(std::string_view key, std::string_view value) {
    // An empty key marks a comment or blank line in lines_, so no setting may have one.
    if (key.empty()) return false;
    if (const Known* known = FindKnown(key); known != nullptr && !Takes(*known, value)) return false;
    // Searches backwards as Value does, so the line changed is the one Value reads; earlier
    // duplicates stay as they are.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->key == key) {
            it->value = value;
            return true;
        }
    }
    lines_.push_back({std::string(key), std::string(value)});
    return true;
}

GameSettings::LoadStatus GameSettings::Load(const std::string& path) {
    *this = GameSettings();
    const files::ReadResult read = files::ReadWholeFile(path, kMaxFileBytes);
    if (read.status == files::ReadStatus::NotFound) return LoadStatus::Missing;
    // Holds the read error unless Parse runs and fails, which puts its own reason here.
    std::string why = read.error;
    if (read.status == files::ReadStatus::Ok) {
        const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
        if (std::optional<GameSettings> parsed = Parse(text, why)) {
            *this = std::move(*parsed);
            return LoadStatus::Loaded;
        }
    }
    if (read.status == files::ReadStatus::NameTooLong) return LoadStatus::Missing;  // nothing can be there
    std::string error;
    bool vanished = false;
    const auto aside = files::RenameAside(path, files::UnreadableAsideName(path), error, vanished);
    if (aside) {
        engine::Log::Warning("The settings file " + path + " could not be read (" + why +
                             "); it was kept as " + *aside + " and the default settings are used.");
    } else if (!vanished) {
        // Set only while the bad file still stands there; if it vanished, a later Save has nothing
        // to destroy.
        keepOffFile_ = true;
        engine::Log::Warning("The settings file " + path + " could not be read (" + why +
                             ") nor set aside (" + error +
                             "): the default settings are used and the file is left as it is.");
    }
    return LoadStatus::Unreadable;
}

bool GameSettings::Save(const std::string& path, std::string& error) const {
    if (keepOffFile_) {
        error = "the unreadable settings file there is not written over";
        return false;
    }
    // For /data/SaveData/Settings.txt this makes /data/SaveData; a bare name or a file in the root
    // needs no folder.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !files::CreateFolders(path.substr(0, slash), error))
        return false;
    const std::string text = ToText();
    return files::ReplaceAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}
