#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "economy/SaveObject.h"
#include "engine/platform/StagedReplace.h"

// One save of the game and of the time file beside it, taken a step at a time so that an autosave never
// makes a frame wait on the disk (Finish takes every step at once, for the saves at a pause or a quit).
// The steps, each in a frame of its own: the new save written and its flush started; the new time the
// same; once both are on disk, the time file renamed into place and its folder flushed; then the save
// renamed and the folder flushed again. Each
// file is old or new after a crash or a power cut at any point, never part of one. And the time goes
// first: the time file is never older than the save beside it, so a crash between the renames grants less
// time away than there was (the interval played since the last save), never more.
class StagedSave {
  public:
    StagedSave() = default;
    StagedSave(const StagedSave&) = delete;
    StagedSave& operator=(const StagedSave&) = delete;
    // A save still under way is finished.
    ~StagedSave();

    // Writes `so` beside the save file, and `savedAt` (when given) beside the time file at `timePath`.
    // False when nothing could be begun: blocked, or the file could not be written (told as
    // SaveManager::Save tells it). `inBackground`: the disk's flushes run while the game goes on (for
    // Step); else each is done in the step that starts it (for a Finish at once).
    bool Begin(const SaveObject& so, std::optional<double> savedAt = std::nullopt,
               const std::string& timePath = {}, bool inBackground = true);
    // Takes the next step once the disk is done with the last, without waiting. True when the save ended
    // in this call (succeeded() tells how).
    bool Step();
    // Takes the remaining steps, waiting on the disk. Whether the save was written.
    bool Finish();

    bool underWay() const { return stage_ != Stage::Idle; }
    bool succeeded() const { return succeeded_; }

  private:
    enum class Stage { Idle, SaveWritten, Written, TimeRenamed, SaveRenamed };

    bool Advance(bool wait);
    bool CommitSave();
    void WriteTime();
    // Gives the time file up: the one standing is removed, so that no time older than the save is left
    // beside it (no time is no time away at the next start).
    void DropTime(const std::string& error);

    Stage stage_ = Stage::Idle;
    bool succeeded_ = false;
    bool withTime_ = false;
    bool inBackground_ = true;
    std::optional<bool> saveThere_;
    std::string timePath_;
    std::string timeText_;
    engine::files::StagedReplace save_;
    engine::files::StagedReplace time_;
};
