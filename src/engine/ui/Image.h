#pragma once

#include "engine/graphics/Material.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A filled rectangle in a colour; the alpha is its opacity. A button on the same object tints it.
class Image : public Widget {
  public:
    Image() : Widget(WidgetKind::Image) {}
    explicit Image(Color c) : Widget(WidgetKind::Image), color(c) {}

    Color color{1, 1, 1, 1};

    // The colour as drawn: dimmed while the button it belongs to is not interactable.
    Color displayColor() const;
};

}  // namespace engine::ui
