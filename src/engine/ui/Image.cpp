/*
 * Multiplies the image's colour by its button's tint, channel by channel, alpha included.
 */
#include "engine/ui/Image.h"

namespace engine::ui {

Color Image::displayColor() const {
    const Color tint = ButtonTint();
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
}

}  // namespace engine::ui
