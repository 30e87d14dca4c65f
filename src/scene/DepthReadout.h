#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/TextLabel.h"

// The depth on the screen: the floor being dug and how far its top lies under the surface, in metres (a
// world unit is a metre). The text changes only with the floor.
class DepthReadout : public engine::Component {
  public:
    // Scene-configured.
    engine::ui::TextLabel* label = nullptr;
    float freshDepth = 3.99f;  // the depth keeper's height before the first floor
    float layerHeight = 2.42f;

    // The floor the depth keeper's height belongs to, 1 the topmost.
    int Floor() const;
    int Metres() const;

  protected:
    void Start() override;
    void Update() override;

  private:
    int shown_ = -1;
};
