#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "render/Renderer.h"
#include "render/Window.h"

// A captured frame, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    struct Rgb {
        int r, g, b;
        int brightness() const { return r + g + b; }
    };
    // x from the left, y from the top.
    Rgb at(int x, int y) const;
    // The same with screen coordinates (bottom-left origin), as the engine reports them.
    Rgb atScreen(float x, float y) const { return at(static_cast<int>(x), height - 1 - static_cast<int>(y)); }
};

// One real 540 x 960 window (under Xvfb in the test run) shared by the cases of a suite, and a fresh scene
// for each case. Cases skip when no window can be opened.
class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    engine::Scene& scene() { return *scene_; }
    render::Window& window() { return *window_; }
    render::Renderer& renderer() { return *renderer_; }
    int width() const;
    int height() const;

    // Polls the window into the scene's input, steps the scene 1/60 s, draws and presents.
    void Frames(int count);
    // Draws the current state and reads it back (before the swap).
    Picture Capture();
    // Keeps a picture for people to look at: build/<preset>/window-shots/NAME.png.
    static void Keep(const Picture& picture, const std::string& name);

  private:
    static std::unique_ptr<render::Window> window_;
    static std::unique_ptr<render::Renderer> renderer_;
    static std::string openError_;
    std::unique_ptr<engine::Scene> scene_;
};
