#pragma once

#include <optional>

#include "engine/Subscription.h"

class LevelBalanceManager;

// Saves the game of one progress keeper at a steady interval of wall-clock time and at the end of a frame
// with a purchase, through the keeper's own save (the atomic write and the time file): a crash, a kill or
// a page that is gone loses at most one interval of play, and the next start counts the time away from the
// last autosave. The platform calls Tick once a frame with its wall clock; simulated time plays no part.
class Autosave {
  public:
    static constexpr double kIntervalSeconds = 10;

    // How a save is written: all in the frame that saves (where the disk's flushes cost nothing, as in the
    // browser), or a step a frame, so that no frame waits on the disk (the window on the desktop).
    enum class Steps { AllAtOnce, OverFrames };

    // `now`: seconds on the platform's steady wall clock. The interval begins there (the start has saved).
    Autosave(LevelBalanceManager& keeper, double now, double intervalSeconds = kIntervalSeconds,
             Steps steps = Steps::AllAtOnce);
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    // After the frame's step: saves when the interval has passed since the last autosave or a purchase was
    // made since. True when it saved (whether or not the file could be written: a failed save waits for
    // the next interval, as the keeper has logged why). Over frames, a save begins in the frame it is due
    // and Tick is true in the frame it ends, a few frames later; a purchase meanwhile is saved next.
    bool Tick(double now);

    double intervalSeconds() const { return interval_; }
    long long saves() const { return saves_; }

  private:
    LevelBalanceManager* keeper_;
    double interval_;
    Steps steps_;
    double last_;
    bool purchased_ = false;
    long long saves_ = 0;
    engine::Subscription purchase_;
};
