#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Input.h"
#include "render/WindowPoints.h"

namespace render {

// The smallest window: at this size the panel's button names are still 11 pixels tall (the canvas scales
// by 320 / 720), and five buttons side by side leave no room for a narrower one.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 568;
inline constexpr int kMaxWindowSide = 16384;

struct WindowOptions {
    std::string title = "Dig Deep";
    int width = 540;  // window points; shrunk to fit a smaller display, keeping the shape
    int height = 960;
    bool resizable = true;
    bool fitToDisplay = true;  // false: exactly the size asked for (a screenshot's size must not vary)
    bool hidden = false;
    // Only a display a person can see: never SDL's offscreen or dummy drivers (unless SDL_VIDEODRIVER
    // names one).
    bool requireDisplay = true;
};

// What happened to the window since the last poll (besides input, which goes to engine::Input).
struct WindowEvents {
    bool quit = false;
    std::optional<bool> pause;  // minimised or sent to the background (true), or back (false)
    bool resized = false;
};

// The platform's window with an OpenGL 3.3 core context, and its input. This header is the whole interface
// of the backend (SDL2 on the desktop); another platform supplies its own implementation.
class Window {
  public:
    // Null with a one-line reason when no window can be opened (no display, no OpenGL 3.3).
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pointer releases (the primary mouse button or a finger), pointer moves and the keys the game knows go
    // to `input`.
    WindowEvents PollEvents(engine::Input& input);

    // Within kMaxDrawableSide (render/DrawableCap.h) a side.
    int drawableWidth() const;
    int drawableHeight() const;
    // Called just before a frame's first drawing call: a window that another program made larger than the
    // drawable cap since the last poll is sized back now, before the driver makes its buffers for it. On
    // an X server without a window manager (which would keep to the maximum size given) any program can
    // size the window at any moment, also between this check and the driver's own look at the size: there
    // the server serves only this game from the check until ReleaseDrawableSize, called once the frame's
    // buffers are made (the window's first clear), a fraction of a millisecond.
    void KeepDrawableWithinCap();
    void ReleaseDrawableSize();
    // Tests: called in KeepDrawableWithinCap after the check, where another program's resize would land
    // before the driver looks; and the X window's id (0 when the window is no X window).
    void AfterSizeCheckForTesting(std::function<void()> call);
    unsigned long x11WindowForTesting() const;
    // Asks the swap to wait for the display so that frames come at `framesPerSecond`; false when it cannot
    // (no vsync, as under Xvfb, or a refresh rate that is no multiple of it): then the caller times frames.
    bool PaceWithSwap(int framesPerSecond);
    void Present();
    // The video driver and the OpenGL renderer, for the log.
    std::string description() const;

  private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
