#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The player's settings, in a small text file beside the save (never in the save file): one `key=value` a
// line, `#` comments and blank lines allowed. Keys this copy of the game does not know are kept as they
// are, so that another version's settings survive a session of this one.
class GameSettings {
  public:
    static constexpr const char* kFileName = "Settings.txt";
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // The known settings (add one to the table in the .cpp with its values and default).
    static constexpr const char* kSound = "sound";  // on, off

    enum class LoadStatus {
        Loaded,
        Missing,     // no file yet: the defaults
        Unreadable,  // the defaults; the file was set aside (or, failing that, is not written over)
    };

    // DIR/SaveData/Settings.txt for the data folder in use.
    static std::string DefaultPath();

    // The defaults.
    GameSettings() = default;

    // Reads the file at `path`. A file that is not all key=value lines, holds a known key with a value it
    // cannot take, or is too large, gives the defaults and a warning in the log, and is kept beside as
    // `path.unreadable-STAMP`: never lost.
    LoadStatus Load(const std::string& path);
    // Writes every line atomically (the folder made when missing). False with the reason when it could
    // not, or when an unreadable file that could not be set aside stands there.
    bool Save(const std::string& path, std::string& error) const;

    // The text of a file of these settings, and back; null with the line and the reason when bad.
    std::string ToText() const;
    static std::optional<GameSettings> Parse(std::string_view text, std::string& error);

    // A known key's value (its default when unset), or an unknown one's (null when unset).
    std::optional<std::string> Value(std::string_view key) const;
    // False (nothing changed) for a value a known key cannot take.
    bool SetValue(std::string_view key, std::string_view value);

    bool soundOn() const { return Value(kSound) == "on"; }
    void SetSoundOn(bool on) { SetValue(kSound, on ? "on" : "off"); }

  private:
    struct Line {
        std::string key;  // empty for a comment or a blank line, which keep their text in `value`
        std::string value;
    };
    std::vector<Line> lines_;
    bool keepOffFile_ = false;  // an unreadable file is still at the path
};
