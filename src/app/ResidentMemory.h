#pragma once

// The process's memory as the system counts it, in MiB; negative where the system does not say. Neither
// allocates, so a run can sample them between frames.
struct ResidentMemory {
    // Resident now (Linux: /proc/self/statm).
    static double NowMiB();
    // The most the process has had resident since it started.
    static double PeakMiB();
};
