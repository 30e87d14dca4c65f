#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine::ui {

// A line of text on screen. The renderer draws `text`; the game only sets it.
class TextLabel : public Component {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string_view text) {
        if (text_ != text) text_.assign(text);
    }

  private:
    std::string text_;
};

}  // namespace engine::ui
