#pragma once

#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

// The rock around the shaft at every depth, from a fixed set of bands one layer tall. The set follows the
// camera rig down in whole layers, so that it always reaches from above the view to below it, and each
// band takes the look of the layer it stands beside: its stratum's rock (a new one every few floors, light
// and dark layers in turn) and stones set into the walls where that layer has them. Whatever the camera
// did, a height shows the same rock, and nothing is made after start-up: a shift of the set moves one
// transform and restyles the bands. It also fades the sky into the dark of the pit as the view goes under
// the surface.
class DepthScenery : public engine::Component {
  public:
    // A stone set into a wall: placed, sized and coloured per layer inside its band's box.
    struct Stone {
        engine::MeshRenderer* mesh = nullptr;
        engine::Vector3 low{}, high{};  // corners of the box its middle lies in, band-local
        float minSize = 0.4f, maxSize = 1.0f;
    };
    struct Band {
        engine::Transform* root = nullptr;  // at the layer's top
        std::vector<engine::MeshRenderer*> rock;
        std::vector<Stone> stones;
    };

    // Scene-configured.
    engine::Transform* follow = nullptr;  // the camera rig
    engine::Transform* bandsParent = nullptr;
    engine::Camera* camera = nullptr;
    float surfaceY = 1.57f;  // the topmost layer's top
    float layerHeight = 2.42f;
    float reachAbove = 12;  // the set's top stays at least this far above the rig
    int floorsPerStratum = 10;
    // Two per stratum, the light and the dark layer; past the last, the deepest strata repeat.
    std::vector<engine::MaterialRef> rock;
    std::vector<engine::MaterialRef> stones;  // one per stratum
    int repeatedStrata = 4;
    std::vector<Band> bands;  // topmost first, a layer apart
    engine::Color sky{0.55f, 0.75f, 0.92f, 1};
    engine::Color pit{0.05f, 0.045f, 0.04f, 1};
    // The rig's depth under the surface over which the sky fades into the pit.
    float skyFadeStart = 8, skyFadeEnd = 16;

    // The layer (0 the topmost) the first band stands beside; -1 before the first placement.
    int firstLayer() const { return first_; }
    // The stratum a layer belongs to, an index into `stones` (and pairs of `rock`).
    int StratumOf(int layer) const;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Place(int firstLayer);
    void FadeSky();

    int first_ = -1;
};
