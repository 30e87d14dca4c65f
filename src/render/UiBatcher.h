#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/Material.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/Widget.h"
#include "render/Font.h"

namespace engine {
class Scene;
}

namespace render {

// A corner of a UI quad: screen pixels (bottom-left origin), atlas coordinates, colour.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
};

// Turns a scene's active widgets, world labels and floating texts into textured quads (four corners each, in
// drawing order), all drawn with the font's atlas in one call. Reuses its buffer frame after frame.
class UiBatcher {
  public:
    explicit UiBatcher(const Font* font);

    void Build(engine::Scene& scene, const engine::ui::Canvas& canvas);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    std::size_t quadCount() const { return vertices_.size() / 4; }

    // Exposed for tests: a line of text in a rectangle of screen pixels.
    void AddText(std::string_view text, const engine::ui::Rect& pixels, float pixelSize,
                 engine::ui::TextAlignment alignment, engine::Color color, bool shadow);
    void AddRect(const engine::ui::Rect& pixels, engine::Color color);
    void Clear() { vertices_.clear(); }

  private:
    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 engine::Color color);
    void AddGlyphs(std::string_view text, float x, float baseline, float scale, engine::Color color);

    const Font* font_;
    std::vector<UiVertex> vertices_;
    std::vector<engine::ui::Widget*> widgets_;  // this frame's, in drawing order
};

}  // namespace render
