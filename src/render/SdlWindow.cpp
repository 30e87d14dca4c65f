// The SDL2 backend of render/Window.h: the one place that handles SDL's window, events and GL context.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/DrawableCap.h"
#include "render/Gl.h"
#include "render/Window.h"

namespace render {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool paused = false;
    int swapInterval = -1;  // what was last asked for; -1 none yet
    // The rate swapInterval was worked out for. It starts at 0, which is also a rate a caller can
    // pass, so PaceWithSwap checks swapInterval as well before it trusts this value.
    int pacedFps = 0;

    ~Impl() {
#ifdef SDL_VIDEO_DRIVER_X11
        if (serverHeld) XUngrabServer(x11Display);
#endif
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();  // the window owns SDL: this also ends its D-Bus connection
    }

    void Size(int& ww, int& wh, int& dw, int& dh) const {
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
    }

#ifdef SDL_VIDEO_DRIVER_X11
    ::Display* x11Display = nullptr;  // set when the window is an X window
    ::Window x11Window = 0;
    bool serverHeld = false;  // from the size check to the frame's buffers, without a window manager

    // Whether a window manager stands between other programs and this window: it redirects the requests
    // to size top-level windows (and keeps to the maximum size given). Without one they apply at once.
    bool WindowManagerRedirects() const {
        XWindowAttributes root{};
        return XGetWindowAttributes(x11Display, DefaultRootWindow(x11Display), &root) != 0 &&
               (root.all_event_masks & SubstructureRedirectMask) != 0;
    }
#endif
    std::function<void()> afterSizeCheck;  // tests

    // The window's size now. SDL's is the last one its events told; on X the server is asked, as the
    // driver asks it for the frame's buffers: a resize another program made a moment ago counts already.
    void ActualSize(int& ww, int& wh, int& dw, int& dh) const {
        Size(ww, wh, dw, dh);
#ifdef SDL_VIDEO_DRIVER_X11
        ::Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (x11Display != nullptr &&
            XGetGeometry(x11Display, x11Window, &root, &x, &y, &width, &height, &border, &depth) != 0) {
            // An X window's points are its pixels.
            ww = dw = static_cast<int>(width);
            wh = dh = static_cast<int>(height);
        }
#endif
    }

    // A window made larger than the drawable cap (by the window system or another program: a window
    // manager keeps to the maximum size given, a bare X server does not) is sized back within it before the
    // next frame draws, so the driver never allocates buffers for the larger one.
    void KeepWithinDrawableCap() {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        ActualSize(ww, wh, dw, dh);
        if (dw <= kMaxDrawableSide && dh <= kMaxDrawableSide) return;
        const PixelSize largest = LargestWindowWithinDrawableCap({ww, wh}, {dw, dh});
        SDL_SetWindowSize(window, std::min(ww, largest.width), std::min(wh, largest.height));
    }

    // Reports changes only. Several events can announce the same state, such as a minimise
    // followed by a hide, and the repeats leave `events` untouched. If the state flips twice
    // within one poll, the last value stands.
    void SetPaused(bool value, WindowEvents& events) {
        if (paused == value) return;
        paused = value;
        events.pause = value;
    }
};

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");  // touches come as finger events only
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // and are not repeated as mouse clicks
    if (options.requireDisplay && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
#ifdef __linux__
        // Without a display SDL falls back to drawing offscreen, which shows nothing; and probing a display
        // server that is not there prints noise. Try only what the environment names (else the console).
        std::string drivers;
        if (SDL_getenv("WAYLAND_DISPLAY") != nullptr) drivers += "wayland,";
        if (SDL_getenv("DISPLAY") != nullptr) drivers += "x11,";
        if (drivers.empty()) drivers = "kmsdrm";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = "no display to open a window on";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    int width = options.width, height = options.height;
    SDL_Rect usable;
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.w > 0) {
        // Keep the portrait shape on a display too small for the window.
        const float fit = std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(width),
                                    static_cast<float>(usable.h) / static_cast<float>(height)});
        width = static_cast<int>(std::floor(static_cast<float>(width) * fit));
        height = static_cast<int>(std::floor(static_cast<float>(height) * fit));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
    if (impl->window == nullptr) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_SetWindowMinimumSize(impl->window, kMinWindowWidth, kMinWindowHeight);
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context == nullptr) {
        error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(impl->window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        impl->x11Display = info.info.x11.display;
        impl->x11Window = info.info.x11.window;
    }
#endif
    int ww = 0, wh = 0, dw = 0, dh = 0;
    impl->Size(ww, wh, dw, dh);
    const PixelSize largest = LargestWindowWithinDrawableCap({ww, wh}, {dw, dh});
    SDL_SetWindowMaximumSize(impl->window, largest.width, largest.height);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr can only delete Impl where its full type is known.
Window::~Window() = default;

WindowEvents Window::PollEvents(engine::Input& input) {
    WindowEvents events;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    impl_->Size(ww, wh, dw, dh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                events.quit = true;
                break;
            case SDL_MOUSEBUTTONUP:
                // The primary button only: the others must not tap. A touch counts once, as its finger event.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.FeedPointerUp(WindowPointToScreen(static_cast<float>(e.button.x),
                                                        static_cast<float>(e.button.y), ww, wh, dw, dh));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.FeedPointerPosition(WindowPointToScreen(
                    static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), ww, wh, dw, dh));
                break;
            case SDL_FINGERUP:
                // Finger positions are fractions of the window.
                input.FeedPointerUp(
                    {e.tfinger.x * static_cast<float>(dw), (1 - e.tfinger.y) * static_cast<float>(dh)});
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat != 0) break;
                switch (e.key.keysym.sym) {
                    case SDLK_g:
                        input.FeedKeyDown(engine::Key::G);
                        break;
                    case SDLK_a:
                        input.FeedKeyDown(engine::Key::A);
                        break;
                    case SDLK_m:
                        input.FeedKeyDown(engine::Key::M);
                        break;
                    case SDLK_ESCAPE:
                        input.FeedKeyDown(engine::Key::Escape);
                        break;
                    case SDLK_SPACE:
                        input.FeedKeyDown(engine::Key::Space);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                impl_->SetPaused(true, events);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                impl_->SetPaused(false, events);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        impl_->SetPaused(true, events);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        impl_->SetPaused(false, events);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        // The close button: quit even where SDL_QUIT_ON_LAST_WINDOW_CLOSE=0 keeps SDL quiet.
                        events.quit = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        events.resized = true;
                        impl_->KeepWithinDrawableCap();
                        impl_->Size(ww, wh, dw, dh);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return events;
}

// Within the cap even while a larger window is being sized back.
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return std::min(w, kMaxDrawableSide);
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return std::min(h, kMaxDrawableSide);
}

void Window::KeepDrawableWithinCap() {
    // Elsewhere than on X, what the window system has sent since the frame's poll (the events stay queued
    // for the next poll).
#ifdef SDL_VIDEO_DRIVER_X11
    if (impl_->x11Display == nullptr) {
        SDL_PumpEvents();
    } else if (!impl_->serverHeld && !impl_->WindowManagerRedirects()) {
        // Another program's resize (32,767 square) landing between the check below and the driver's own
        // look at the size would have the driver make buffers of that size, past what it can address.
        // Held, the server takes no other program's request until the buffers are made; the game's own
        // connection is the one the driver asks on.
        XGrabServer(impl_->x11Display);
        impl_->serverHeld = true;
    }
#else
    SDL_PumpEvents();
#endif
    impl_->KeepWithinDrawableCap();
    if (impl_->afterSizeCheck) impl_->afterSizeCheck();
}

void Window::ReleaseDrawableSize() {
#ifdef SDL_VIDEO_DRIVER_X11
    if (!impl_->serverHeld) return;
    XUngrabServer(impl_->x11Display);
    XFlush(impl_->x11Display);
    impl_->serverHeld = false;
#endif
}

void Window::AfterSizeCheckForTesting(std::function<void()> call) {
    impl_->afterSizeCheck = std::move(call);
}

unsigned long Window::x11WindowForTesting() const {
#ifdef SDL_VIDEO_DRIVER_X11
    return impl_->x11Window;
#else
    return 0;
#endif
}

// Tries to let the buffer swap hold the frame rate. True means Present does the waiting; false
// means the swap does not wait and the caller has to pace itself. The display is asked again only
// when the requested rate changes.
bool Window::PaceWithSwap(int framesPerSecond) {
    if (framesPerSecond == impl_->pacedFps && impl_->swapInterval >= 0) return impl_->swapInterval > 0;
    impl_->pacedFps = framesPerSecond;
    int interval = 0;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (framesPerSecond > 0 && display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
        mode.refresh_rate > 0) {
        // Only a whole number of refreshes per frame gives an even pace.
        const float ratio = static_cast<float>(mode.refresh_rate) / static_cast<float>(framesPerSecond);
        const float whole = std::round(ratio);
        // The tolerance is 5% of the whole number. 60 Hz at 30 fps gives 2 and is taken; 59 Hz at
        // 60 fps gives 0.98 and counts as 1; 144 Hz at 60 fps gives 2.4, too far from 2, so the
        // interval stays 0. A rate above the refresh rate fails as well.
        if (whole >= 1 && std::fabs(ratio - whole) < 0.05f * whole) interval = static_cast<int>(whole);
    }
    // A driver may refuse the interval, which is then treated like an uneven ratio.
    if (interval > 0 && SDL_GL_SetSwapInterval(interval) != 0) interval = 0;
    // Waiting is switched off explicitly, or an interval set earlier would slow the caller's own
    // pacing.
    if (interval == 0) SDL_GL_SetSwapInterval(0);
    impl_->swapInterval = interval;
    return interval > 0;
}

// With a positive swap interval this call may block until the display is ready, which is what
// PaceWithSwap relies on.
void Window::Present() {
    SDL_GL_SwapWindow(impl_->window);
}

// glGetString needs the context that Open made current. A null answer is shown as "?", since
// building a string from null is undefined.
std::string Window::description() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string("video driver ") + (driver ? driver : "?") + ", OpenGL " + (version ? version : "?") +
           " on " + (renderer ? renderer : "?");
}

}  // namespace render
