#pragma once

#include <optional>
#include <string>

// The wall-clock time of the last save, in a small file of its own beside the save (the save file itself
// keeps the reference format). It is what the time away is measured from when the game comes back.
class SaveTimeFile {
  public:
    static constexpr const char* kFileName = "LastSave.txt";
    static constexpr std::size_t kMaxFileBytes = 256;

    // DIR/SaveData/LastSave.txt for the data folder in use.
    static std::string DefaultPath();

    // Seconds since 1970-01-01 UTC, or null with the reason when the file is missing or cannot be read.
    static std::optional<double> Read(const std::string& path, std::string& why);
    // Replaces the file atomically (the folder made when missing).
    static bool Write(const std::string& path, double unixSeconds, std::string& error);

    // The times a record may hold: from 1970 to past the year 5000. Anything outside is no time a clock
    // gave, and subtracting it from now would leave no number a report or a grant can use.
    static constexpr double kEarliest = 0;
    static constexpr double kLatest = 1e11;

    // The text of the file, and back (null for anything but one time line within the range above).
    static std::string ToText(double unixSeconds);
    static std::optional<double> Parse(const std::string& text);

    // Now on the wall clock, seconds since 1970-01-01 UTC.
    static double Now();
};
