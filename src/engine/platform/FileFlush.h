#pragma once

#include <array>
#include <cstdint>

namespace engine::files {

// One flush of an open file to disk that runs while the game goes on, where the system can do it in the
// background (Linux's kernel asynchronous I/O: no thread of the game's own); elsewhere Start flushes at
// once. A save spread over frames starts a flush in one frame and looks whether it is done in the next:
// a frame never waits on the disk. Not copied or moved (the system holds its address while it runs); one
// that is still running when destroyed is waited for.
class FileFlush {
  public:
    FileFlush() = default;
    FileFlush(const FileFlush&) = delete;
    FileFlush& operator=(const FileFlush&) = delete;
    ~FileFlush();

    // Starts writing `fd`'s file to disk: its data and what reading them needs (`dataOnly`, fdatasync), or
    // everything (fsync, as a folder needs). The descriptor stays open until the flush is done. One flush
    // at a time: a running one is waited for first. Not `inBackground`, it is done when Start returns (a
    // caller that waits anyway saves the system's hand-over).
    void Start(int fd, bool dataOnly, bool inBackground = true);
    // Whether the last flush started is done, without waiting.
    bool Done();
    // Waits until it is done.
    void Wait();
    // Once done: 0 when the flush worked, else its errno.
    int error() const { return error_; }

  private:
    // Takes the results of finished flushes (of any FileFlush), waiting until this one's is in when `wait`.
    void Collect(bool wait);

    bool running_ = false;
    int error_ = 0;
    [[maybe_unused]] std::array<std::uint64_t, 8> request_{};  // the kernel's request block while it runs
};

}  // namespace engine::files
