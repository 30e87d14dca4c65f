// The browser backend of render/Window.h, on emscripten's HTML5 API: a WebGL 2 context on the page's
// canvas, touch and mouse releases, keys, the page's visibility and its closing.
#include "render/WebWindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/DrawableCap.h"
#include "render/Gl.h"
#include "render/Window.h"

namespace render {
namespace {
constexpr const char* kCanvas = "#canvas";

std::function<void(const WindowEvents&)>& LifecycleListener() {
    static std::function<void(const WindowEvents&)> listener;
    return listener;
}

void Tell(const WindowEvents& events) {
    if (LifecycleListener()) LifecycleListener()(events);
}

// The game stops while the page is hidden and while the page covers it (its "turn your phone" screen):
// either is a pause, told once as it begins and once as both have ended.
struct PageStops {
    bool hidden = false, covered = false;
    bool any() const { return hidden || covered; }
};
PageStops& Stops() {
    static PageStops stops;
    return stops;
}
void ChangeStops(bool hidden, bool covered) {
    const bool before = Stops().any();
    Stops() = {hidden, covered};
    if (Stops().any() == before) return;
    WindowEvents events;
    events.pause = Stops().any();
    Tell(events);
}

double& PixelScale() {
    static double scale = 0;  // 0: the device's pixel ratio
    return scale;
}
}  // namespace

void SetCanvasPixelScale(double pixelsPerCssPixel) {
    PixelScale() = pixelsPerCssPixel > 0 ? pixelsPerCssPixel : 0;
}

void SetPageLifecycleListener(std::function<void(const WindowEvents&)> listener) {
    LifecycleListener() = std::move(listener);
}

struct Window::Impl {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    int width = 1, height = 1;           // the canvas's drawing buffer, in device pixels
    double cssWidth = 1, cssHeight = 1;  // its size on the page, in CSS pixels
    double ratio = 0;                    // device pixels per CSS pixel when it was measured
    double scale = 0;                    // the buffer's pixels per CSS pixel asked for then (0: ratio)
    // The page's layout changed (a resize, a rotation): the canvas is measured again at the next poll.
    // Measuring it every frame would make the browser lay the page out every frame.
    bool layoutChanged = true;

    // What came in since the last poll, in order.
    struct Release {
        float x, y;  // CSS pixels from the canvas's top-left corner
    };
    std::vector<Release> releases;
    bool moved = false;
    float moveX = 0, moveY = 0;
    std::vector<engine::Key> keys;

    // The drawing buffer follows the canvas's size on the page at the device's pixel ratio (crisp on a
    // phone). True when it changed.
    bool FitCanvas() {
        double w = 0, h = 0;
        if (emscripten_get_element_css_size(kCanvas, &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) return false;
        ratio = emscripten_get_device_pixel_ratio();
        scale = PixelScale();
        const double drawn = scale > 0 ? scale : ratio;
        // A canvas laid out larger than the cap draws fewer pixels, stretched over it by the browser.
        const auto pixels = [&](double css) {
            const double device = css * drawn;
            return device >= 1 ? static_cast<int>(std::lround(std::min(device, 1e9))) : 1;  // NaN too
        };
        const PixelSize buffer = ScaleWithinDrawableCap({pixels(w), pixels(h)});
        const int pw = buffer.width;
        const int ph = buffer.height;
        cssWidth = w > 0 ? w : 1;
        cssHeight = h > 0 ? h : 1;
        if (pw == width && ph == height) return false;
        width = pw;
        height = ph;
        emscripten_set_canvas_element_size(kCanvas, width, height);
        return true;
    }

    engine::Vector2 ToScreen(float x, float y) const {
        return WindowPointToScreen(x, y, static_cast<int>(std::lround(cssWidth)),
                                   static_cast<int>(std::lround(cssHeight)), width, height);
    }

    // A touch gesture is one release, when its last finger lifts: two fingers lifted together (or one after
    // the other) tap once. The default is prevented, so the browser neither scrolls, zooms nor repeats
    // the touch as a mouse click.
    static EM_BOOL OnTouchEnd(int, const EmscriptenTouchEvent* e, void* data) {
        auto* impl = static_cast<Impl*>(data);
        bool fingersLeft = false;
        const EmscriptenTouchPoint* last = nullptr;
        for (int i = 0; i < e->numTouches; ++i) {
            if (e->touches[i].isChanged) {
                last = &e->touches[i];
            } else {
                fingersLeft = true;
            }
        }
        if (last != nullptr && !fingersLeft) {
            impl->releases.push_back({static_cast<float>(last->targetX), static_cast<float>(last->targetY)});
        }
        return EM_TRUE;
    }
    static EM_BOOL OnTouchOther(int, const EmscriptenTouchEvent*, void*) { return EM_TRUE; }

    static EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* e, void* data) {
        if (e->button != 0) return EM_FALSE;  // the primary button only
        static_cast<Impl*>(data)->releases.push_back(
            {static_cast<float>(e->targetX), static_cast<float>(e->targetY)});
        return EM_TRUE;
    }
    static EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* data) {
        auto* impl = static_cast<Impl*>(data);
        impl->moved = true;
        impl->moveX = static_cast<float>(e->targetX);
        impl->moveY = static_cast<float>(e->targetY);
        return EM_FALSE;
    }
    static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* data) {
        if (e->repeat) return EM_FALSE;
        auto* impl = static_cast<Impl*>(data);
        if (std::strcmp(e->key, "g") == 0 || std::strcmp(e->key, "G") == 0) {
            impl->keys.push_back(engine::Key::G);
        } else if (std::strcmp(e->key, "a") == 0 || std::strcmp(e->key, "A") == 0) {
            impl->keys.push_back(engine::Key::A);
        } else if (std::strcmp(e->key, "m") == 0 || std::strcmp(e->key, "M") == 0) {
            impl->keys.push_back(engine::Key::M);
        } else if (std::strcmp(e->key, "Escape") == 0) {
            impl->keys.push_back(engine::Key::Escape);
        } else if (std::strcmp(e->key, " ") == 0) {
            impl->keys.push_back(engine::Key::Space);
        } else {
            return EM_FALSE;
        }
        return EM_TRUE;
    }
    static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
        static_cast<Impl*>(data)->layoutChanged = true;
        return EM_FALSE;
    }
    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
        ChangeStops(e->hidden != 0, Stops().covered);
        return EM_FALSE;
    }
};

// The page covers the game (1) or shows it again (0).
extern "C" EMSCRIPTEN_KEEPALIVE void digdeep_window_cover(int covered) {
    ChangeStops(Stops().hidden, covered != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void digdeep_window_pagehide() {
    WindowEvents events;
    events.quit = true;
    Tell(events);
}

std::unique_ptr<Window> Window::Open(const WindowOptions&, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
    auto impl = std::make_unique<Impl>();
    impl->context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (impl->context <= 0) {
        error = "this browser gives no WebGL 2 context";
        return nullptr;
    }
    emscripten_webgl_make_context_current(impl->context);
    impl->FitCanvas();
    Impl* data = impl.get();
    emscripten_set_touchend_callback(kCanvas, data, EM_FALSE, &Impl::OnTouchEnd);
    emscripten_set_touchcancel_callback(kCanvas, data, EM_FALSE, &Impl::OnTouchOther);
    emscripten_set_touchstart_callback(kCanvas, data, EM_FALSE, &Impl::OnTouchOther);
    emscripten_set_touchmove_callback(kCanvas, data, EM_FALSE, &Impl::OnTouchOther);
    emscripten_set_mouseup_callback(kCanvas, data, EM_FALSE, &Impl::OnMouseUp);
    emscripten_set_mousemove_callback(kCanvas, data, EM_FALSE, &Impl::OnMouseMove);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, &Impl::OnKeyDown);
    emscripten_set_visibilitychange_callback(data, EM_FALSE, &Impl::OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, &Impl::OnResize);
    EM_ASM({
        window.addEventListener(
            "pagehide", function() { Module["_digdeep_window_pagehide"](); });
    });
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
    emscripten_html5_remove_all_event_listeners();
    if (impl_->context > 0) emscripten_webgl_destroy_context(impl_->context);
}

WindowEvents Window::PollEvents(engine::Input& input) {
    WindowEvents events;
    // A new pixel ratio (the page zoomed, the window moved to another screen) need not come with a resize.
    if (emscripten_get_device_pixel_ratio() != impl_->ratio || PixelScale() != impl_->scale)
        impl_->layoutChanged = true;
    if (impl_->layoutChanged) {
        impl_->layoutChanged = false;
        events.resized = impl_->FitCanvas();
    }
    if (impl_->moved) input.FeedPointerPosition(impl_->ToScreen(impl_->moveX, impl_->moveY));
    impl_->moved = false;
    for (const Impl::Release& release : impl_->releases)
        input.FeedPointerUp(impl_->ToScreen(release.x, release.y));
    impl_->releases.clear();
    for (engine::Key key : impl_->keys) input.FeedKeyDown(key);
    impl_->keys.clear();
    return events;
}

int Window::drawableWidth() const {
    return impl_->width;
}

int Window::drawableHeight() const {
    return impl_->height;
}

// The canvas's drawing buffer is the game's to size, within the cap already.
void Window::KeepDrawableWithinCap() {}
void Window::ReleaseDrawableSize() {}
void Window::AfterSizeCheckForTesting(std::function<void()>) {}
unsigned long Window::x11WindowForTesting() const {
    return 0;
}

// The browser calls the frame on the display's animation frames.
bool Window::PaceWithSwap(int) {
    return true;
}

// The browser shows what was drawn when the frame's callback returns.
void Window::Present() {}

std::string Window::description() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string("browser canvas, ") + (version ? version : "?") + " on " + (renderer ? renderer : "?");
}

}  // namespace render
