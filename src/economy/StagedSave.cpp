#include "economy/StagedSave.h"

#include <unistd.h>

#include <vector>

#include "economy/SaveClock.h"
#include "economy/SaveManager.h"
#include "economy/SaveTimeFile.h"

namespace files = engine::files;

StagedSave::~StagedSave() {
    if (underWay()) Finish();
}

bool StagedSave::Begin(const SaveObject& so, std::optional<double> savedAt, const std::string& timePath,
                       bool inBackground) {
    if (underWay()) Finish();
    succeeded_ = false;
    inBackground_ = inBackground;
    std::vector<std::uint8_t> bytes;
    if (!SaveManager::PrepareWrite(so, bytes, saveThere_)) return false;
    std::string error;
    files::Failure failure = files::Failure::Other;
    if (!save_.Begin(SaveManager::GetFullPath(), bytes, error, &failure, inBackground_)) {
        SaveManager::WriteFailed(error, failure, saveThere_);
        return false;
    }
    withTime_ = savedAt.has_value();
    timePath_ = timePath;
    timeText_ = withTime_ ? SaveTimeFile::ToText(*savedAt) : std::string();
    stage_ = Stage::SaveWritten;
    return true;
}

void StagedSave::WriteTime() {
    std::string error;
    if (!files::CreateFolders(files::FolderOf(timePath_), error) ||
        !time_.Begin(timePath_, std::vector<std::uint8_t>(timeText_.begin(), timeText_.end()), error, nullptr,
                     inBackground_))
        DropTime(error);
}

void StagedSave::DropTime(const std::string& error) {
    SaveClock::WarnNotRecorded(error);
    withTime_ = false;
    // Its removal reaches the disk with the save's rename, in the same folder's flush.
    ::unlink(timePath_.c_str());
}

bool StagedSave::Step() {
    return Advance(/*wait=*/false);
}

bool StagedSave::Finish() {
    while (underWay()) Advance(/*wait=*/true);
    return succeeded_;
}

bool StagedSave::CommitSave() {
    std::string error;
    files::Failure failure = files::Failure::Other;
    if (save_.Commit(error, &failure)) {
        stage_ = Stage::SaveRenamed;
        return false;
    }
    // The time may stand renamed already: newer than the save kept, which grants less, never more.
    SaveManager::WriteFailed(error, failure, saveThere_);
    stage_ = Stage::Idle;
    return true;
}

bool StagedSave::Advance(bool wait) {
    switch (stage_) {
        case Stage::Idle:
            return false;
        case Stage::SaveWritten:
            // A frame of its own: under a busy disk each new file's creation can wait on the file system's
            // journal.
            if (withTime_) WriteTime();
            stage_ = Stage::Written;
            return false;
        case Stage::Written: {
            if (!wait && (!save_.Ready() || (withTime_ && !time_.Ready()))) return false;
            if (!withTime_) return CommitSave();
            std::string error;
            if (!time_.Commit(error)) {
                DropTime(error);
                return CommitSave();
            }
            stage_ = Stage::TimeRenamed;
            return false;
        }
        case Stage::TimeRenamed:
            // The time on disk before the save is renamed.
            if (!wait && !time_.Ready()) return false;
            time_.Finish();
            return CommitSave();
        case Stage::SaveRenamed:
            if (!wait && !save_.Ready()) return false;
            save_.Finish();
            SaveManager::WriteSucceeded();
            succeeded_ = true;
            stage_ = Stage::Idle;
            return true;
    }
    return false;
}
