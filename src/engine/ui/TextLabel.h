#pragma once

#include <string>
#include <string_view>

#include "engine/graphics/Material.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

enum class TextAlignment { Left, Center, Right };

// A line of text inside its rectangle, vertically centred: the money, a price, the minecart's load. On the
// screen, or in the world above an object (placement World). The renderer draws `text`; the game sets it.
class TextLabel : public Widget {
  public:
    TextLabel() : Widget(WidgetKind::Text) {}

    const std::string& text() const { return text_; }
    // Keeps the old text (and its buffer) when nothing changed.
    void SetText(std::string_view text);

    float fontSize = 40;  // height of a line, canvas units
    Color color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::Center;
    // A darker copy drawn under the text, a little down and right, so it reads on any background.
    bool shadow = true;
    // A backing drawn behind the text, as wide as the text (none while clear): a world label reads over
    // bright rock and pieces.
    Color plate{0, 0, 0, 0};

    // The colour as drawn: dimmed while the button it belongs to is not interactable.
    Color displayColor() const;

  private:
    std::string text_;
};

}  // namespace engine::ui
