/*
 * Moves descriptor 2 to the null device on construction and back on destruction, through thin
 * wrappers over the Windows or POSIX calls; if a step fails, saved_ stays or becomes -1 and the
 * destructor does nothing.
 */
#include "render/StderrSilencer.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
namespace {
int Duplicate(int fd) {
    return _dup(fd);
}
int Replace(int from, int to) {
    return _dup2(from, to);
}
int OpenNull() {
    return _open("NUL", _O_WRONLY);
}
int Close(int fd) {
    return _close(fd);
}
}  // namespace
#else
#include <fcntl.h>
#include <unistd.h>
namespace {
int Duplicate(int fd) {
    return dup(fd);
}
int Replace(int from, int to) {
    return dup2(from, to);
}
int OpenNull() {
    return open("/dev/null", O_WRONLY | O_CLOEXEC);
}
int Close(int fd) {
    return close(fd);
}
}  // namespace
#endif

namespace {
constexpr int kStderr = 2;
}

namespace render {

StderrSilencer::StderrSilencer() {
    // Sends text still buffered to the old target before the descriptor changes.
    std::fflush(stderr);
    const int null = OpenNull();
    if (null < 0) return;
    saved_ = Duplicate(kStderr);
    if (saved_ >= 0 && Replace(null, kStderr) < 0) {
        Close(saved_);
        saved_ = -1;
    }
    Close(null);
}

StderrSilencer::~StderrSilencer() {
    if (saved_ < 0) return;
    // What was buffered meanwhile must go to the null device, before the switch back.
    std::fflush(stderr);
    Replace(saved_, kStderr);
    Close(saved_);
}

}  // namespace render
