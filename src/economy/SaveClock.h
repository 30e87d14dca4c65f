#pragma once

#include <optional>
#include <string>

// Records the wall-clock time of every save in the time file beside the save, once the platform has armed
// it (tests that build a game in-process leave it unarmed and get no file). A record never moves back:
// after the clock was set back, saves keep the later time that stands in the file (read when armed).
class SaveClock {
  public:
    static void Arm(std::string path);
    static void Disarm();
    static bool Armed();
    static const std::string& Path();
    // Saves record no time earlier than this.
    static void HoldAt(double recorded);
    // Writes the time of a save made now (or at `now`); false, with a warning in the log, when it could not.
    static bool Record();
    static bool Record(double now);
    // The time a save made at `now` records (never before the held time), or null when unarmed.
    static std::optional<double> TimeOfSave(double now);
    // The warning a time that could not be written leaves in the log.
    static void WarnNotRecorded(const std::string& error);
};
