#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/UiBatcher.h"

namespace engine {
class Scene;
}

namespace render {

// What the last frame cost the GPU side, and the CPU's preparation for it.
struct FrameStats {
    int drawCalls = 0;
    std::size_t instances = 0;  // mesh copies drawn
    std::size_t culled = 0;     // renderers outside the camera's view
    std::size_t uiQuads = 0;
    // Wall time on the CPU side before OpenGL: gathering the visible meshes and building the UI's quads.
    std::int64_t prepareNanoseconds = 0;
};

// Draws a scene as its main camera sees it (every active mesh renderer, lit by its main light, with
// shadows), then its UI on top, into the framebuffer that is bound. Needs a current OpenGL 3.3 context
// (or OpenGL ES 3.0: only the shaders' first line differs).
class Renderer {
  public:
    // Null with a message when the context lacks what is needed. Text is left out (with a warning in the
    // log) when the font cannot be loaded.
    static std::unique_ptr<Renderer> Create(std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Only what belongs to `scene`: another scene alive beside it (a loading screen, a test) is not drawn.
    void Draw(engine::Scene& scene, int width, int height);
    // Run in each Draw around the window's first drawing: `before` just before it sets the window's
    // viewport, after which the driver looks at the window's size for the frame, and `after` once the
    // window is cleared, by when the driver has made the frame's buffers (the window keeps its drawable
    // within the cap between the two).
    void AroundWindowSizing(std::function<void()> before, std::function<void()> after) {
        beforeDrawing_ = std::move(before);
        afterSizing_ = std::move(after);
    }
    const FrameStats& lastFrame() const { return stats_; }
    // Without shadows a frame skips the shadow map's pass and its reads (a slow GPU's choice).
    void SetShadows(bool on);
    bool shadows() const;
    // The world's texts as the last frame laid them out.
    const std::vector<UiBatcher::PlacedText>& placedWorldTexts() const;

    // The bound framebuffer's pixels, top row first, RGBA.
    void ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;

  private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
    std::function<void()> beforeDrawing_;
    std::function<void()> afterSizing_;
};

// Writes RGBA pixels (top row first) as a PNG file; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace render
