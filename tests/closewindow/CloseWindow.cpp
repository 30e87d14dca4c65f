// Asks an X window to close as a window manager does when the player clicks its close button: a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW (xdotool of Debian 12 has no command for it).
// Usage: close_window WINDOW_ID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool failed = false;

int RememberError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: close_window WINDOW_ID\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || id == 0) {
        std::fprintf(stderr, "close_window: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "close_window: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(RememberError);
    const Window window = id;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    // A window manager sends the request only to a window that says it takes it (else it kills the client).
    Atom* taken = nullptr;
    int count = 0;
    bool takesClose = false;
    if (XGetWMProtocols(display, window, &taken, &count) != 0) {
        for (int i = 0; i < count; ++i) takesClose = takesClose || taken[i] == deleteWindow;
        XFree(taken);
    }
    XSync(display, False);
    if (failed || !takesClose) {
        std::fprintf(stderr, "close_window: window %s %s\n", argv[1],
                     failed ? "does not exist" : "does not take close requests (no WM_DELETE_WINDOW)");
        XCloseDisplay(display);
        return 1;
    }

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    if (failed) {
        std::fprintf(stderr, "close_window: the close request to window %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
