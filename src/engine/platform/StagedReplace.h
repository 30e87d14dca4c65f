#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/FileFlush.h"
#include "engine/platform/Files.h"

namespace engine::files {

// ReplaceAtomically a step at a time, so that a frame need not wait on the disk: Begin writes the new
// bytes to a temporary file beside the path and starts flushing it; Commit, once that is on disk, renames
// it over the path and starts flushing the folder; Finish (or Ready turning true) ends it. A crash at any
// point leaves the old file or the new one, never part of one: the rename comes only after the new bytes
// are on disk. One that is begun and never committed removes its temporary file when it goes.
class StagedReplace {
  public:
    StagedReplace() = default;
    StagedReplace(const StagedReplace&) = delete;
    StagedReplace& operator=(const StagedReplace&) = delete;
    ~StagedReplace();

    // False with the reason when the temporary file could not be made or written (then it is removed and
    // the old file is untouched). Its flushes run in the background unless the caller will wait for them
    // at once (ReplaceAtomically).
    bool Begin(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error,
               Failure* failure = nullptr, bool inBackground = true);
    // Whether the flush under way (the temporary file's, or after Commit the folder's) is done, without
    // waiting.
    bool Ready();
    // The rename, waiting first for the temporary file's flush if it is not done. False with the reason
    // when the file could not be flushed or renamed: the temporary file is removed, the old file untouched.
    bool Commit(std::string& error, Failure* failure = nullptr);
    // After Commit: waits for the folder's flush and hands the file to the platform's store.
    void Finish();
    // Before Commit: gives the replacement up, the temporary file removed.
    void Abandon();

  private:
    enum class Step { Idle, Written, Renamed };

    std::string path_;
    std::string temp_;
    int file_ = -1;
    int folder_ = -1;
    Step step_ = Step::Idle;
    bool inBackground_ = true;
    FileFlush flush_;  // the temporary file's, then the folder's
};

}  // namespace engine::files
