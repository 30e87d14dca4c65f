#include "engine/ui/Image.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"

namespace engine::ui {

Color Image::displayColor() const {
    const Button* button = gameObject().GetComponent<Button>();
    if (button == nullptr) return color;
    const Color tint = button->currentTint();
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
}

}  // namespace engine::ui
