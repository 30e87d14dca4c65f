#pragma once

#include <optional>

// How long the game was away, judged from the recorded time of the last save and the wall clock now.
struct AwayTime {
    // A record further ahead of the clock than this is no clock set back (a clock reset to 1970 is some
    // decades behind, not a century): it is judged as no record at all, and a fresh one replaces it.
    static constexpr double kFarAhead = 100 * 365.25 * 24 * 3600;

    double away = 0;      // now − the record, seconds; negative when the clock was set back
    double granted = 0;   // the time the mine works for: 0, or the time away up to the cap
    bool capped = false;  // the time away was beyond the cap
    bool hadRecord = false;
    // False when the clock was set back: the record stays where it was, and saves do not move it back.
    bool moveRecord = true;
    // The record stood more than kFarAhead ahead of the clock and was not taken.
    bool farAhead = false;

    // No record grants nothing (a fresh one is written); under `minimum` grants nothing; beyond `cap`
    // grants the cap; a record far ahead is no record.
    static AwayTime Judge(std::optional<double> recorded, double now, double cap, double minimum);
};
