#pragma once

// SIGTERM, SIGINT and SIGHUP ask the game to quit as closing its window does: the loop sees the request at
// its next frame, then saves and reports as usual. The handler only records the signal, which is all a
// handler may safely do; a second signal of the same kind ends the program at once (for a save that hangs).
// A signal that was ignored when the program started (nohup, a background job) stays ignored.
class QuitSignals {
  public:
    QuitSignals() = delete;

    static void Install();
    // The signal that asked to quit, or 0 while none has.
    static int Received();
    // "SIGTERM", "SIGINT" or "SIGHUP".
    static const char* Name(int signal);
};
