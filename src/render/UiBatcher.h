#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/effects/EffectSprites.h"
#include "engine/graphics/Material.h"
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
//
// The world's texts (labels above objects, floating texts) are laid out before they are drawn: each keeps
// its place when that is free, moves the least way out of the texts already placed when it is not (labels
// first, then floating texts from the most opaque), and a floating text with no room near its place is
// left out of that frame. So no two world texts ever overlap, however many pile up at one spot.
class UiBatcher {
  public:
    explicit UiBatcher(const Font* font);

    // A world text as last drawn: its box in screen pixels.
    struct PlacedText {
        engine::ui::Rect box;
        bool label = false;  // a world label (otherwise a floating text)
    };
    const std::vector<PlacedText>& placedWorldTexts() const { return placed_; }

    void Build(engine::Scene& scene, const engine::ui::Canvas& canvas);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    std::size_t quadCount() const { return vertices_.size() / 4; }

    // Exposed for tests: a line of text in a rectangle of screen pixels.
    void AddText(std::string_view text, const engine::ui::Rect& pixels, float pixelSize,
                 engine::ui::TextAlignment alignment, engine::Color color, bool shadow);
    void AddRect(const engine::ui::Rect& pixels, engine::Color color);
    void Clear() { vertices_.clear(); }

  private:
    struct WorldText {
        std::string_view text;
        engine::ui::Rect box;  // screen pixels
        float pixelSize = 0;
        engine::Color color, plate;
        bool shadow = true;
        bool label = false;
        float alpha = 1;
    };
    void CollectWorldTexts(engine::Scene& scene, const engine::ui::Canvas& canvas);
    void AddWorldText(std::string_view text, engine::Vector2 centre, float pixelSize, engine::Color color,
                      engine::Color plate, bool shadow, bool label);
    // Where the text may go, or false when it has no room within `reach` pixels of its place.
    bool Place(engine::ui::Rect& box, float reach) const;
    bool Free(const engine::ui::Rect& box) const;
    void LayOutAndDrawWorldTexts();
    // The live effect sprites of one space: world ones under the world's texts, canvas ones over all.
    void AddSprites(engine::Scene& scene, const engine::ui::Canvas& canvas,
                    engine::EffectSprites::Space space);
    void AddCenteredGlyph(std::uint32_t codePoint, engine::Vector2 centre, float pixelSize,
                          engine::Color color);

    void AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                 engine::Color color);
    void AddGlyphs(std::string_view text, float x, float baseline, float scale, engine::Color color);

    const Font* font_;
    std::vector<UiVertex> vertices_;
    std::vector<engine::ui::Widget*> widgets_;  // this frame's, in drawing order
    std::vector<WorldText> worldTexts_;         // this frame's, labels first
    std::vector<std::size_t> floatingOrder_;    // floating texts, most opaque first
    std::vector<PlacedText> placed_;
};

}  // namespace render
