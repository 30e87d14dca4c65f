#pragma once

#include "engine/Component.h"

namespace engine {

// Plays a configured effect (a shake, a flash, floating text). Placeholder until the effects arrive: it
// counts its plays.
class FeedbackPlayer : public Component {
  public:
    void Play();
    int playCount() const;

  private:
    int playCount_ = 0;
};

}  // namespace engine
