/*
 * Asks Linux for the process's resident memory and converts it to MiB, with -1 for every failed
 * call or unusable number.
 */
#include "app/ResidentMemory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

double ResidentMemory::NowMiB() {
    const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return -1;
    char text[128];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return -1;
    text[length] = '\0';
    // "size resident shared ...", in pages.
    char* end = nullptr;
    // Parsed just to move end past the first number. With 25600 resident pages of 4096 bytes the
    // result is 100 MiB.
    std::strtoll(text, &end, 10);
    const long long resident = std::strtoll(end, nullptr, 10);
    const long page = sysconf(_SC_PAGESIZE);
    if (resident <= 0 || page <= 0) return -1;
    return static_cast<double>(resident) * static_cast<double>(page) / (1024.0 * 1024.0);
}

double ResidentMemory::PeakMiB() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}
