#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

enum class WidgetKind { Image, Text, Button };

// Screen: laid out on the canvas (inside the rectangle of the nearest parent widget, if any).
// World: centred where the main camera sees the object, `rect.position` moving it from there on the canvas;
// hidden while the object is behind the camera.
enum class Placement { Screen, World };

// Base of the UI components: a rectangle on the canvas and a place in the drawing order.
class Widget : public Component {
  public:
    RectLayout rect;
    Placement placement = Placement::Screen;
    // World placement: not drawn while something on these layers stands between the camera and the object
    // the widget speaks for (`subject` plus `subjectOffset`; the widget's own object when null), so that a
    // cart's load does not show through the rock in front of the cart. Nothing: always drawn.
    LayerMask hiddenBehind{};
    const Transform* subject = nullptr;
    Vector3 subjectOffset{};

    WidgetKind kind() const { return kind_; }
    // Higher orders draw on top; widgets of one order draw in creation order.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    std::optional<Rect> CanvasRect(const Canvas& canvas) const;
    // The tint of the nearest button on this object or above it (white without one): a disabled button
    // dims everything drawn inside it, icon and labels too.
    Color ButtonTint() const;
    std::optional<Rect> ScreenRect(const Canvas& canvas) const;

    // The scene's active and enabled widgets in drawing order (bottom first), into `widgets`: no
    // allocation once it has room for them all.
    static void InDrawingOrder(Scene& scene, std::vector<Widget*>& widgets);

  protected:
    explicit Widget(WidgetKind kind);

  private:
    WidgetKind kind_;
    int sortingOrder_ = 0;
    std::uint64_t serial_;  // creation order, which breaks ties of sorting order
};

}  // namespace engine::ui
