#include "engine/platform/StagedReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/StorageFlush.h"

namespace engine::files {
namespace {
void Tell(Failure* failure, int error) {
    if (failure != nullptr) *failure = error == ENAMETOOLONG ? Failure::NameTooLong : Failure::Other;
}
}  // namespace

StagedReplace::~StagedReplace() {
    if (step_ == Step::Written) Abandon();
    if (step_ == Step::Renamed) Finish();
}

bool StagedReplace::Begin(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error,
                          Failure* failure, bool inBackground) {
    if (step_ == Step::Written) Abandon();
    if (step_ == Step::Renamed) Finish();
    Tell(failure, 0);
    path_ = path;
    inBackground_ = inBackground;
    // Two processes writing the same file must not share one half-written temporary file. A file of this
    // name is one this process left, or a stale one of an earlier process with the same id: it goes, and
    // the new one is created afresh, so that nothing put there (a link, a FIFO) is followed or written into.
    temp_ = TemporaryNameOf(path);
    ::unlink(temp_.c_str());
    file_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file_ < 0) {
        Tell(failure, errno);
        error = "cannot create " + temp_ + ": " + std::strerror(errno);
        return false;
    }
    step_ = Step::Written;
    if (!WriteAll(file_, bytes, error)) {
        Abandon();
        return false;
    }
    flush_.Start(file_, /*dataOnly=*/true, inBackground_);
    return true;
}

bool StagedReplace::Ready() {
    return flush_.Done();
}

bool StagedReplace::Commit(std::string& error, Failure* failure) {
    Tell(failure, 0);
    if (step_ != Step::Written) {
        error = "nothing written to rename";
        return false;
    }
    flush_.Wait();
    if (flush_.error() != 0) {
        error = std::strerror(flush_.error());
        Abandon();
        return false;
    }
    const int closed = ::close(file_);
    file_ = -1;
    if (closed != 0) {
        error = std::strerror(errno);
        Abandon();
        return false;
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        Tell(failure, errno);
        error = std::strerror(errno);
        Abandon();
        return false;
    }
    step_ = Step::Renamed;
    folder_ = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ >= 0) flush_.Start(folder_, /*dataOnly=*/false, inBackground_);
    return true;
}

void StagedReplace::Finish() {
    if (step_ != Step::Renamed) return;
    flush_.Wait();
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    step_ = Step::Idle;
    FlushStorage();  // a browser's store keeps only what is handed to it
}

void StagedReplace::Abandon() {
    if (step_ != Step::Written) return;
    flush_.Wait();  // the system may still be writing the file
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    ::unlink(temp_.c_str());
    step_ = Step::Idle;
}

}  // namespace engine::files
