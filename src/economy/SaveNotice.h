#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

namespace engine::ui {
class TextLabel;
}

// Tells the player in one line on screen when the save could not be read or written; the game goes on.
// A notice stays for a while, or for good while this session cannot save.
class SaveNotice : public engine::Component {
  public:
    engine::ui::TextLabel* label = nullptr;  // scene-configured
    float showSeconds = 12;                  // how long a notice stays

  protected:
    void Update() override;

  private:
    std::uint64_t shown_ = 0;  // notices seen so far
    double hideAt_ = 0;
};
