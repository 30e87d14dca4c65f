#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine::ui {

// A line of text on screen. The renderer draws `text`; the game only sets it.
class TextLabel : public Component {
  public:
    const std::string& text() const { return text_; }
    // Keeps the old text (and its buffer) when nothing changed.
    void SetText(std::string_view text);

  private:
    std::string text_;
};

}  // namespace engine::ui
