#pragma once

#include "progress/OfflineGrant.h"
#include "scene/AwayPanelScene.h"

namespace engine {
class Scene;
}

// The world waits for the panel of a time away: while it shows, no frame is stepped, so no tap or purchase
// reaches the world, and only a release on the panel's button counts, which hides it. Every runner steps
// its frames through here. Without a panel (built empty) every frame steps.
class AwayGate {
  public:
    enum class Outcome { Stepped, Waited, Taken };

    AwayGate() = default;
    explicit AwayGate(away_panel_scene::Objects panel) : panel_(panel) {}

    // Shows the grant; the world waits from the next frame on.
    void Show(const OfflineGrant& grant) { panel_.Show(grant); }
    // Presses the panel's button without a pointer (the headless runner takes a grant at once).
    void Take() { panel_.Hide(); }
    bool Waiting() const { return panel_.Showing(); }
    const away_panel_scene::Objects& panel() const { return panel_; }

    // One frame: the scene steps by `deltaTime`, or, while the panel shows, only its button is looked at
    // and the frame's input is dropped.
    Outcome Frame(engine::Scene& scene, float deltaTime);

  private:
    away_panel_scene::Objects panel_;
};
