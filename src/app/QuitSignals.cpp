#include "app/QuitSignals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t g_received = 0;

extern "C" void RecordSignal(int signal) {
    g_received = signal;
}

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
}  // namespace

void QuitSignals::Install() {
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a save in progress is not cut short by the request to quit.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kQuitSignals) {
        // A signal ignored from the start stays ignored: a run under nohup, or in the background of a shell.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

int QuitSignals::Received() {
    return g_received;
}

const char* QuitSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}
