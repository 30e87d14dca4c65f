#pragma once

#include "engine/math/Vector2.h"

namespace engine::ui {

// An axis-aligned rectangle, min corner inclusive, max corner exclusive.
struct Rect {
    Vector2 min;
    Vector2 max;
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// The UI is laid out in a design space of 720 x 1280 units and scaled uniformly to the screen so that the
// design area always fits; on a screen of another shape the canvas grows in the other direction, and
// anchors keep widgets at their edges. Canvas units and screen pixels both start at the bottom-left, y up.
struct Canvas {
    static constexpr Vector2 kDesignSize{720, 1280};

    Vector2 screenSize;  // pixels
    float scale = 1;     // pixels per canvas unit
    Vector2 size;        // canvas units; at least the design size on both axes

    static Canvas ForScreen(Vector2 screenSize);
    // The canvas of the current Screen.
    static Canvas Current();

    Vector2 ToScreen(Vector2 canvasPoint) const { return canvasPoint * scale; }
    Vector2 ToCanvas(Vector2 screenPoint) const { return screenPoint / scale; }
    Rect ToScreen(const Rect& r) const { return {ToScreen(r.min), ToScreen(r.max)}; }
};

// Where a widget sits inside its parent's rectangle (the canvas for a top widget): `anchor` picks a
// point of the parent ((0,0) bottom-left, (1,1) top-right), `position` moves the widget's centre from
// there, `size` is its width and height; all in canvas units.
struct RectLayout {
    Vector2 anchor{0.5f, 0.5f};
    Vector2 position{};
    Vector2 size{100, 100};

    Rect Place(const Rect& parent) const {
        const Vector2 point = parent.min + Scale(parent.size(), anchor) + position;
        return {point - size * 0.5f, point + size * 0.5f};
    }
};

}  // namespace engine::ui
