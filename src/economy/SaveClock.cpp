#include "economy/SaveClock.h"

#include <algorithm>

#include "economy/SaveTimeFile.h"
#include "engine/ClassRegistry.h"
#include "engine/Log.h"

namespace {
struct ClockState {
    std::string path;
    bool armed = false;
    std::optional<double> held;
};

// The current game's: an armed clock writes the time of every save beside its own save, and one game's (or
// one test's) must not write beside another's.
ClockState& State() {
    return engine::ClassRegistry::Current().Slot<ClockState>();
}
}  // namespace

void SaveClock::Arm(std::string path) {
    // A time already in the file is the floor of every record from now on: a clock set back finds it here
    // whether or not this run claims a time away.
    std::string why;
    std::optional<double> recorded = SaveTimeFile::Read(path, why);
    State() = ClockState{std::move(path), true, recorded};
}

void SaveClock::Disarm() {
    State() = ClockState{};
}

bool SaveClock::Armed() {
    return State().armed;
}

const std::string& SaveClock::Path() {
    return State().path;
}

void SaveClock::HoldAt(double recorded) {
    State().held = recorded;
}

bool SaveClock::Record() {
    return Record(SaveTimeFile::Now());
}

bool SaveClock::Record(double now) {
    const std::optional<double> time = TimeOfSave(now);
    if (!time) return false;
    std::string error;
    if (SaveTimeFile::Write(State().path, *time, error)) return true;
    WarnNotRecorded(error);
    return false;
}

std::optional<double> SaveClock::TimeOfSave(double now) {
    const ClockState& state = State();
    if (!state.armed) return std::nullopt;
    return state.held ? std::max(now, *state.held) : now;
}

void SaveClock::WarnNotRecorded(const std::string& error) {
    engine::Log::Warning("The time of the save could not be written to " + State().path + " (" + error +
                         "): the next start grants no time away.");
}
