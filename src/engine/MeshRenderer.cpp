/*
 * Keeps the renderer's material; the setter moves its by-value argument into place.
 */
#include "engine/MeshRenderer.h"

#include <utility>

namespace engine {

const MaterialRef& MeshRenderer::material() const {
    return material_;
}

void MeshRenderer::SetMaterial(MaterialRef material) {
    material_ = std::move(material);
}

}  // namespace engine
