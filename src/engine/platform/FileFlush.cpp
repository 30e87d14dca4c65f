#include "engine/platform/FileFlush.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/aio_abi.h>
#include <sys/syscall.h>
#if defined(SYS_io_setup) && defined(SYS_io_submit) && defined(SYS_io_getevents)
#define DIGDEEP_KERNEL_AIO 1
#endif
#endif

namespace engine::files {
namespace {
int FlushNow(int fd, bool dataOnly) {
    int result;
    do {
        result = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

#ifdef DIGDEEP_KERNEL_AIO
static_assert(sizeof(iocb) <= 8 * sizeof(std::uint64_t));

// The process's one queue of background flushes, made at the first flush; 0 where the system gives none
// (then every flush runs at once). A save has three flushes running at most.
aio_context_t Queue() {
    static const aio_context_t queue = [] {
        aio_context_t made = 0;
        return ::syscall(SYS_io_setup, 8, &made) == 0 ? made : aio_context_t{0};
    }();
    return queue;
}
#endif
}  // namespace

FileFlush::~FileFlush() {
    Wait();
}

void FileFlush::Start(int fd, bool dataOnly, bool inBackground) {
    Wait();
    error_ = 0;
#ifdef DIGDEEP_KERNEL_AIO
    if (inBackground && Queue() != 0) {
        iocb* request = new (request_.data()) iocb{};
        request->aio_data = reinterpret_cast<std::uint64_t>(this);
        request->aio_fildes = static_cast<std::uint32_t>(fd);
        request->aio_lio_opcode = dataOnly ? IOCB_CMD_FDSYNC : IOCB_CMD_FSYNC;
        iocb* requests[] = {request};
        long submitted;
        do {
            submitted = ::syscall(SYS_io_submit, Queue(), 1, requests);
        } while (submitted < 0 && errno == EINTR);
        if (submitted == 1) {
            running_ = true;
            return;
        }
        // A file system that cannot flush in the background (or a full queue): at once, as elsewhere.
    }
#endif
    error_ = FlushNow(fd, dataOnly);
}

bool FileFlush::Done() {
    if (running_) Collect(/*wait=*/false);
    return !running_;
}

void FileFlush::Wait() {
    while (running_) Collect(/*wait=*/true);
}

void FileFlush::Collect(bool wait) {
#ifdef DIGDEEP_KERNEL_AIO
    io_event events[8];
    timespec none{};
    const long got = ::syscall(SYS_io_getevents, Queue(), wait ? 1 : 0, 8, events, wait ? nullptr : &none);
    if (got < 0) {
        if (errno == EINTR) return;
        // The queue itself failed: nothing more will come of this flush. Counted as failed, so that a
        // save never claims a flush it did not see.
        error_ = errno;
        running_ = false;
        return;
    }
    for (long i = 0; i < got; ++i) {
        auto* flush = reinterpret_cast<FileFlush*>(static_cast<std::uintptr_t>(events[i].data));
        flush->running_ = false;
        flush->error_ = events[i].res < 0 ? static_cast<int>(-events[i].res) : 0;
    }
#else
    (void)wait;
    running_ = false;
#endif
}

}  // namespace engine::files
