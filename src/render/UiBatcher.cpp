/*
 * Turns a scene's widgets, effect sprites and floating texts into one list of coloured quads,
 * where later quads lie over earlier ones. Build starts each list afresh and fixes the order:
 * world images, world sprites, world texts, screen widgets, canvas sprites. World texts take a
 * detour: CollectWorldTexts gathers them with their wanted boxes, then LayOutAndDrawWorldTexts
 * moves them apart, with placed_ holding the boxes already taken. The working vectors are members,
 * so their storage serves again in the next build. Without a font, rectangles are still drawn and
 * texts are left out.
 */
#include "render/UiBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/FeedbackPlayer.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"

namespace render {
namespace {
using engine::ui::Placement;
using engine::ui::Rect;
using engine::ui::Widget;
using engine::ui::WidgetKind;
}  // namespace

// The reserved sizes are a starting capacity, not a limit; a fuller scene makes the vectors grow.
UiBatcher::UiBatcher(const Font* font) : font_(font) {
    vertices_.reserve(4 * 1024);
    widgets_.reserve(256);
    worldTexts_.reserve(256);
    floatingOrder_.reserve(256);
    placed_.reserve(256);
}

// The corners run around the quad from (x0, y0), four vertices each, so whatever indexes them
// depends on this order.
void UiBatcher::AddQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                        engine::Color c) {
    vertices_.push_back({x0, y0, u0, v0, c.r, c.g, c.b, c.a});
    vertices_.push_back({x1, y0, u1, v0, c.r, c.g, c.b, c.a});
    vertices_.push_back({x1, y1, u1, v1, c.r, c.g, c.b, c.a});
    vertices_.push_back({x0, y1, u0, v1, c.r, c.g, c.b, c.a});
}

void UiBatcher::AddRect(const Rect& r, engine::Color color) {
    if (color.a <= 0) return;
    // All four corners take one atlas point, so a plain rectangle goes through the same shader and
    // batch as the glyphs.
    const engine::Vector2 uv = font_ != nullptr ? font_->solidUv() : engine::Vector2{0, 0};
    AddQuad(r.min.x, r.min.y, r.max.x, r.max.y, uv.x, uv.y, uv.x, uv.y, color);
}

// Callers check font_ first. NextCodePoint moves `pos` on, which is why the loop has no step of
// its own. A glyph without a quad, such as a space, still advances x.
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
        // The shadow falls right and down by whole pixels, at least one: size 20 gives 1.2,
        // rounded to 1, and size 40 gives 2.4, rounded to 2. It is added first so that it lies
        // under the text.
        const float d = std::max(1.0f, std::round(pixelSize * 0.06f));
        AddGlyphs(text, x + d, baseline - d, scale, {0, 0, 0, color.a * 0.45f});
    }
    AddGlyphs(text, x, baseline, scale, color);
}

namespace {
// World texts stay at least this many pixels high, so that they read in the smallest window.
constexpr float kMinWorldTextPixels = 13;
// Between two world texts, pixels.
constexpr float kGap = 2;
// How far a world text may move from its place, in lines of its own height: labels go a long way rather
// than overlap; a floating text leaves the frame sooner than wander off from what it tells of.
constexpr float kLabelReach = 4;
constexpr float kFloatingReach = 3;

// The comparisons are strict, so boxes that only touch do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Whether cells (or whatever the widget names) hide its subject from the camera.
bool HiddenFromCamera(engine::Scene& scene, const engine::Camera& camera, const Widget& w) {
    // With no layers to hide behind, the ray is saved altogether.
    if (w.hiddenBehind == engine::LayerMask::Nothing()) return false;
    const engine::Transform& subject = w.subject != nullptr ? *w.subject : w.transform();
    const engine::Vector3 point = subject.position() + w.subjectOffset;
    const engine::Vector3 eye = camera.transform().position();
    const engine::Vector3 toPoint = point - eye;
    const float distance = toPoint.Magnitude();
    // Stops a little short: the ground under the subject is not in the way.
    constexpr float kShortOf = 0.05f;
    // Keeps the ray's length above zero when the subject is at the eye; a subject 10 away is
    // tested over 9.95.
    if (distance <= kShortOf) return false;
    engine::RaycastHit hit;
    return engine::Physics::Raycast(scene, eye, toPoint, distance - kShortOf, w.hiddenBehind, hit);
}
}  // namespace

void UiBatcher::AddWorldText(std::string_view text, engine::Vector2 centre, float pixelSize,
                             engine::Color color, engine::Color plate, bool shadow, bool label) {
    if (font_ == nullptr || text.empty() || color.a <= 0) return;
    pixelSize = std::max(pixelSize, kMinWorldTextPixels);
    // The box is measured after the size is raised to the minimum, so it fits what is drawn. At 13
    // pixels the half height is 7.15, and the half width gets 1.95 of margin beyond the text.
    const engine::Vector2 half{font_->MeasureWidth(text, pixelSize) * 0.5f + pixelSize * 0.15f,
                               pixelSize * 0.55f};
    worldTexts_.push_back(
        {text, Rect{centre - half, centre + half}, pixelSize, color, plate, shadow, label, color.a});
}

void UiBatcher::CollectWorldTexts(engine::Scene& scene, const engine::ui::Canvas& canvas) {
    // Comes before the camera test, so that without a camera no texts from the last build remain
    // to be drawn.
    worldTexts_.clear();
    const engine::Camera* camera = engine::Camera::main(scene);
    if (camera == nullptr) return;
    for (const Widget* w : widgets_) {
        if (w->placement != Placement::World || w->kind() != WidgetKind::Text) continue;
        const auto r = w->ScreenRect(canvas);
        if (!r || HiddenFromCamera(scene, *camera, *w)) continue;
        const auto& label = static_cast<const engine::ui::TextLabel&>(*w);
        const engine::Color color = label.displayColor();
        // The plate's alpha is multiplied by the text's, so both fade together.
        AddWorldText(label.text(), r->center(), label.fontSize * canvas.scale, color,
                     {label.plate.r, label.plate.g, label.plate.b, label.plate.a * color.a}, label.shadow,
                     true);
    }
    for (const engine::FeedbackPlayer* player : scene.showingFeedback()) {
        const float now = player->time().time();
        for (const auto& text : player->texts()) {
            if (!text.live) continue;
            const auto sample = player->Sample(text, now);
            const engine::Vector3 p = camera->WorldToScreenPoint(sample.position);
            // A point behind the eye would also project to some screen position, so anything
            // nearer than the near plane is dropped.
            if (p.z < camera->nearClipPlane) continue;
            engine::Color c = player->floatingText.color;
            c.a *= sample.alpha;
            AddWorldText(text.text, {p.x, p.y}, player->floatingText.fontSize * canvas.scale, c, {0, 0, 0, 0},
                         true, false);
        }
    }
}

bool UiBatcher::Free(const Rect& box) const {
    for (const PlacedText& p : placed_) {
        if (Overlap(box, p.box)) return false;
    }
    return true;
}

// Changes `box` only when it returns true. The candidates are single moves along one axis, four
// for each placed text, and the cheapest free one wins. A move as long as `reach` is still
// allowed.
bool UiBatcher::Place(Rect& box, float reach) const {
    if (Free(box)) return true;
    // The least move that sets the box beside one of the placed texts, left, right, below or above it.
    float bestCost = reach;
    engine::Vector2 best{};
    bool found = false;
    auto consider = [&](engine::Vector2 move) {
        const float cost = std::abs(move.x) + std::abs(move.y);
        // On equal cost the first candidate found stays, which keeps the choice the same for the
        // same input. The cost is tested before Free because Free goes through the placed boxes.
        if (cost > bestCost || (found && cost == bestCost)) return;
        if (!Free({box.min + move, box.max + move})) return;
        bestCost = cost;
        best = move;
        found = true;
    };
    for (const PlacedText& p : placed_) {
        // For a box from 100 to 140 and a placed one from 120 to 180, the move left is 120 - 2 -
        // 140 = -22 and the move right is 180 + 2 - 100 = 82.
        consider({p.box.min.x - kGap - box.max.x, 0});
        consider({p.box.max.x + kGap - box.min.x, 0});
        consider({0, p.box.min.y - kGap - box.max.y});
        consider({0, p.box.max.y + kGap - box.min.y});
    }
    if (!found) return false;
    box = {box.min + best, box.max + best};
    return true;
}

// Labels take their places first, in drawing order, and floating texts fit in around them. Each
// text avoids only those laid before it, so the order decides who moves.
void UiBatcher::LayOutAndDrawWorldTexts() {
    placed_.clear();
    floatingOrder_.clear();
    for (std::size_t i = 0; i < worldTexts_.size(); ++i) {
        if (!worldTexts_[i].label) floatingOrder_.push_back(i);
    }
    // The freshest floating texts are the ones being read: they choose their places first.
    // (std::sort, with the order of collection breaking ties: std::stable_sort takes a buffer from the heap.)
    std::sort(floatingOrder_.begin(), floatingOrder_.end(), [&](std::size_t a, std::size_t b) {
        const float alphaA = worldTexts_[a].alpha, alphaB = worldTexts_[b].alpha;
        // Comparing indexes on equal alpha gives a strict order, so equally fresh texts do not
        // swap places between builds.
        return alphaA != alphaB ? alphaA > alphaB : a < b;
    });
    auto lay = [&](WorldText& t) {
        const float reach = (t.label ? kLabelReach : kFloatingReach) * t.box.size().y;
        // A text with no free place within reach is left out of this build and blocks nobody. At
        // the smallest size a box is 14.3 high, so a label may move 57.2 pixels and a floating
        // text 42.9.
        if (!Place(t.box, reach)) return;
        placed_.push_back({t.box, t.label});
        AddRect(t.box, t.plate);
        AddText(t.text, t.box, t.pixelSize, engine::ui::TextAlignment::Center, t.color, t.shadow);
    };
    for (WorldText& t : worldTexts_) {
        if (t.label) lay(t);
    }
    for (std::size_t i : floatingOrder_) lay(worldTexts_[i]);
}

void UiBatcher::AddCenteredGlyph(std::uint32_t codePoint, engine::Vector2 centre, float pixelSize,
                                 engine::Color color) {
    if (font_ == nullptr || pixelSize < 1 || color.a <= 0) return;
    const Glyph& g = font_->GetGlyph(codePoint);
    if (!g.hasQuad) return;
    const float scale = pixelSize / Font::kBaseSize;
    // The glyph's drawn box (its distance-field margin included) centred on the point.
    const float x = centre.x - (g.x0 + g.x1) * 0.5f * scale;
    // With x0 = 2, x1 = 10, scale 1 and a centre at 100, x is 94 and the quad runs from 96 to 104.
    // Nothing is rounded to whole pixels here, unlike in AddText, so a moving sprite does not
    // jump.
    const float y = centre.y - (g.y0 + g.y1) * 0.5f * scale;
    AddQuad(x + g.x0 * scale, y + g.y0 * scale, x + g.x1 * scale, y + g.y1 * scale, g.u0, g.v0, g.u1, g.v1,
            color);
}

// Draws the live sprites of one space only; Build calls it once for each, since the two lie at
// different depths of the UI.
void UiBatcher::AddSprites(engine::Scene& scene, const engine::ui::Canvas& canvas,
                           engine::EffectSprites::Space space) {
    const engine::Camera* camera = engine::Camera::main(scene);
    for (const engine::EffectSprites* pool : scene.ActiveComponents<engine::EffectSprites>()) {
        if (pool->liveCount() == 0) continue;
        const float now = pool->time().time();
        for (const auto& sprite : pool->sprites()) {
            if (!sprite.live || sprite.space != space) continue;
            const auto sample = pool->SampleAt(sprite, now);
            // Holds for canvas sprites; for world sprites the projected point below replaces it.
            engine::Vector2 centre = canvas.ToScreen(engine::Vector2{sample.position.x, sample.position.y});
            if (space == engine::EffectSprites::Space::World) {
                // Returns rather than skips, as without a camera no world sprite of any pool can
                // be projected.
                if (camera == nullptr) return;
                const engine::Vector3 p = camera->WorldToScreenPoint(sample.position);
                if (p.z < camera->nearClipPlane) continue;
                centre = {p.x, p.y};
            }
            engine::Color c = sprite.color;
            // The sampled alpha replaces the sprite colour's own, whereas floating texts multiply
            // the two.
            c.a = sample.alpha;
            AddCenteredGlyph(sprite.glyph, centre, sample.size * canvas.scale, c);
        }
    }
}

void UiBatcher::Build(engine::Scene& scene, const engine::ui::Canvas& canvas) {
    vertices_.clear();
    Widget::InDrawingOrder(scene, widgets_);
    const auto& widgets = widgets_;
    auto draw = [&](const Widget& w) {
        // A widget without a screen rectangle is not drawn.
        const auto r = w.ScreenRect(canvas);
        if (!r) return;
        if (w.kind() == WidgetKind::Image) {
            AddRect(*r, static_cast<const engine::ui::Image&>(w).displayColor());
        } else if (w.kind() == WidgetKind::Text) {
            const auto& label = static_cast<const engine::ui::TextLabel&>(w);
            const engine::Color color = label.displayColor();
            const float pixelSize = label.fontSize * canvas.scale;
            if (label.plate.a > 0 && font_ != nullptr && !label.text().empty()) {
                // As wide as the text (its alignment kept), a line high.
                const float width = font_->MeasureWidth(label.text(), pixelSize) + pixelSize * 0.6f;
                // The plate reaches 0.3 of the text size past each end of the text. For text 100
                // wide at size 20 it is 112 wide and 26 high, and with left alignment it starts 6
                // pixels before the rectangle, where the text itself begins.
                float left = r->center().x - width * 0.5f;
                if (label.alignment == engine::ui::TextAlignment::Left) left = r->min.x - pixelSize * 0.3f;
                if (label.alignment == engine::ui::TextAlignment::Right)
                    left = r->max.x - width + pixelSize * 0.3f;
                const float half = pixelSize * 0.65f;
                AddRect({{left, r->center().y - half}, {left + width, r->center().y + half}},
                        {label.plate.r, label.plate.g, label.plate.b, label.plate.a * color.a});
            }
            AddText(label.text(), *r, pixelSize, label.alignment, color, label.shadow);
        }
    };
    // What belongs to the world lies under the screen's own UI: images where they are, texts laid out.
    for (const Widget* w : widgets) {
        // World text widgets are passed over here, because CollectWorldTexts picks them up from
        // the same list.
        if (w->placement == Placement::World && w->kind() == WidgetKind::Image) draw(*w);
    }
    AddSprites(scene, canvas, engine::EffectSprites::Space::World);
    // Has to run before the layout, which works on the list filled here, and after widgets_ has
    // been refreshed.
    CollectWorldTexts(scene, canvas);
    LayOutAndDrawWorldTexts();
    for (const Widget* w : widgets) {
        // Screen texts are drawn where their rectangles put them, with no moving apart.
        if (w->placement == Placement::Screen) draw(*w);
    }
    AddSprites(scene, canvas, engine::EffectSprites::Space::Canvas);
}

}  // namespace render
