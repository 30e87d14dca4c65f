/*
 * Holds the window and renderer in statics that outlive a single case, while SetUp and TearDown
 * give each case its own scene. If either fails to open, the reason stays in openError_ and SetUp
 * skips with it. Frames moves the scene on in time; Capture redraws it without a step, so the
 * picture shows the state as the case left it.
 */
#include "window/WindowFixture.h"

#include <filesystem>

#include "engine/base/ClassState.h"
#include "engine/platform/Screen.h"

std::unique_ptr<render::Window> WindowTest::window_;
std::unique_ptr<render::Renderer> WindowTest::renderer_;
std::string WindowTest::openError_;

Picture::Rgb Picture::at(int x, int y) const {
    // A point outside the picture reads the nearest edge pixel; the picture must not be empty.
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Four bytes a pixel, row after row: at width 540, x 2 and y 1 give (540 + 2) * 4 = 2168.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

void WindowTest::SetUpTestSuite() {
    if (window_ != nullptr) return;
    render::WindowOptions options;
    options.title = "Dig Deep window tests";
    options.resizable = false;
    options.fitToDisplay = false;
    window_ = render::Window::Open(options, openError_);
    if (window_ == nullptr) return;
    renderer_ = render::Renderer::Create(openError_);
    // SetUp tests only window_, so a window must never remain without its renderer.
    if (renderer_ == nullptr) window_.reset();
}

void WindowTest::TearDownTestSuite() {
    renderer_.reset();
    window_.reset();
}

void WindowTest::SetUp() {
    // The skip returns from this function alone, so a derived SetUp has to check IsSkipped()
    // before using the scene.
    if (window_ == nullptr) GTEST_SKIP() << "no window: " << openError_;
    engine::ResetClassState();
    scene_ = std::make_unique<engine::Scene>(7);
    engine::Screen::SetSize(width(), height());
}

void WindowTest::TearDown() {
    scene_.reset();
    engine::ResetClassState();
}

int WindowTest::width() const {
    return window_->drawableWidth();
}
int WindowTest::height() const {
    return window_->drawableHeight();
}

void WindowTest::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        window_->PollEvents(scene_->input());
        scene_->Step(1.0f / 60.0f);
        renderer_->Draw(*scene_, width(), height());
        window_->Present();
    }
}

Picture WindowTest::Capture() {
    Picture p;
    p.width = width();
    p.height = height();
    renderer_->Draw(*scene_, p.width, p.height);
    renderer_->ReadPixels(p.width, p.height, p.rgba);
    window_->Present();
    return p;
}

void WindowTest::Keep(const Picture& picture, const std::string& name) {
    const auto dir = std::filesystem::path(DIGDEEP_BINARY_DIR) / "window-shots";
    std::filesystem::create_directories(dir);
    render::WritePng((dir / (name + ".png")).string(), picture.width, picture.height, picture.rgba);
}
