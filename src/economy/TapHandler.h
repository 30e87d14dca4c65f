#pragma once

#include "engine/Channel.h"
#include "engine/Component.h"

// Notices taps and counts the speed boost down. Every release of the pointer starts the boost again from
// its full length; taps do not add up.
class TapHandler : public engine::Component {
  public:
    // A tap (re)started the boost.
    static inline engine::Channel<> OnTap;

    float timeBetweenTaps = 0.0f;  // scene-configured: length of the boost in seconds, from the last tap
    // Remaining boost in seconds. Keeps counting down below 0 once a boost is over.
    float time = 0.0f;

    bool IsBoost() const { return time > 0.0f; }
    // The primary pointer (a touch or the left mouse button) was released in this frame.
    bool CheckTap() const;

  protected:
    void Update() override;
};
