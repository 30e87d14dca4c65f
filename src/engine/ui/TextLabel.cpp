#include "engine/ui/TextLabel.h"

namespace engine::ui {

// Out of line on purpose: inlined with a literal, GCC 12 reports a false -Wrestrict on assign at -O3.
void TextLabel::SetText(std::string_view text) {
    if (text_ != text) text_.assign(text);
}

Color TextLabel::displayColor() const {
    const Color tint = ButtonTint();
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
}

}  // namespace engine::ui
