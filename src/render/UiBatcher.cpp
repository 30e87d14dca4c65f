#include "render/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/FeedbackPlayer.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"

namespace render {
namespace {
using engine::ui::Placement;
using engine::ui::Rect;
using engine::ui::Widget;
using engine::ui::WidgetKind;
}  // namespace

UiBatcher::UiBatcher(const Font* font) : font_(font) {
    vertices_.reserve(4 * 1024);
    widgets_.reserve(256);
}

void UiBatcher::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                        engine::Color c) {
    vertices_.push_back({x0, y0, u0, v0, c.r, c.g, c.b, c.a});
    vertices_.push_back({x1, y0, u1, v0, c.r, c.g, c.b, c.a});
    vertices_.push_back({x1, y1, u1, v1, c.r, c.g, c.b, c.a});
    vertices_.push_back({x0, y1, u0, v1, c.r, c.g, c.b, c.a});
}

void UiBatcher::AddRect(const Rect& r, engine::Color color) {
    if (color.a <= 0) return;
    const engine::Vector2 uv = font_ != nullptr ? font_->solidUv() : engine::Vector2{0, 0};
    AddQuad(r.min.x, r.min.y, r.max.x, r.max.y, uv.x, uv.y, uv.x, uv.y, color);
}

void UiBatcher::AddGlyphs(std::string_view text, float x, float baseline, float scale, engine::Color color) {
    std::uint32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::uint32_t cp = NextCodePoint(text, pos);
        x += font_->Kerning(previous, cp) * scale;
        const Glyph& g = font_->GetGlyph(cp);
        if (g.hasQuad) {
            AddQuad(x + g.x0 * scale, baseline + g.y0 * scale, x + g.x1 * scale, baseline + g.y1 * scale,
                    g.u0, g.v0, g.u1, g.v1, color);
        }
        x += g.advance * scale;
        previous = cp;
    }
}

void UiBatcher::AddText(std::string_view text, const Rect& r, float pixelSize,
                        engine::ui::TextAlignment alignment, engine::Color color, bool shadow) {
    if (font_ == nullptr || text.empty() || color.a <= 0 || pixelSize < 1) return;
    const float scale = pixelSize / Font::kBaseSize;
    const float width = font_->MeasureWidth(text, pixelSize);
    float x = r.min.x;
    if (alignment == engine::ui::TextAlignment::Center) x = r.center().x - width * 0.5f;
    if (alignment == engine::ui::TextAlignment::Right) x = r.max.x - width;
    // Capitals and digits centred on the rectangle; whole pixels keep the edges sharp.
    x = std::round(x);
    const float baseline = std::round(r.center().y - font_->capHeight() * scale * 0.5f);
    if (shadow) {
        const float d = std::max(1.0f, std::round(pixelSize * 0.06f));
        AddGlyphs(text, x + d, baseline - d, scale, {0, 0, 0, color.a * 0.45f});
    }
    AddGlyphs(text, x, baseline, scale, color);
}

void UiBatcher::Build(engine::Scene& scene, const engine::ui::Canvas& canvas) {
    vertices_.clear();
    Widget::InDrawingOrder(scene, widgets_);
    const auto& widgets = widgets_;
    auto draw = [&](const Widget& w) {
        const auto r = w.ScreenRect(canvas);
        if (!r) return;
        if (w.kind() == WidgetKind::Image) {
            AddRect(*r, static_cast<const engine::ui::Image&>(w).displayColor());
        } else if (w.kind() == WidgetKind::Text) {
            const auto& label = static_cast<const engine::ui::TextLabel&>(w);
            AddText(label.text(), *r, label.fontSize * canvas.scale, label.alignment, label.displayColor(),
                    label.shadow);
        }
    };
    // What belongs to the world lies under the screen's own UI.
    for (const Widget* w : widgets) {
        if (w->placement == Placement::World) draw(*w);
    }
    if (const engine::Camera* camera = engine::Camera::main(scene)) {
        for (const engine::FeedbackPlayer* player : scene.showingFeedback()) {
            const float now = player->time().time();
            for (const auto& text : player->texts()) {
                if (!text.live) continue;
                const auto sample = player->Sample(text, now);
                const engine::Vector3 p = camera->WorldToScreenPoint(sample.position);
                if (p.z < camera->nearClipPlane) continue;
                engine::Color c = player->floatingText.color;
                c.a *= sample.alpha;
                AddText(text.text, Rect{{p.x, p.y}, {p.x, p.y}}, player->floatingText.fontSize * canvas.scale,
                        engine::ui::TextAlignment::Center, c, true);
            }
        }
    }
    for (const Widget* w : widgets) {
        if (w->placement == Placement::Screen) draw(*w);
    }
}

}  // namespace render
