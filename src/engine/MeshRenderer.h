#pragma once

#include "engine/Component.h"
#include "engine/Material.h"

namespace engine {

// The shapes the renderer can draw.
enum class MeshKind { Box, Rock, Wheel, PickaxeHead };

// Draws a mesh with a material. Placeholder until the renderer arrives: data only.
class MeshRenderer : public Component {
  public:
    MeshKind mesh = MeshKind::Box;

    const MaterialRef& material() const;
    void SetMaterial(MaterialRef material);

  private:
    MaterialRef material_;
};

}  // namespace engine
