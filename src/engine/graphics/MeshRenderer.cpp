/*
 * Tells the scene's MeshGrid, if there is one, when a renderer is enabled or disabled, and
 * supplies its colour and mesh matrix.
 */
#include "engine/graphics/MeshRenderer.h"

#include "engine/graphics/MeshGrid.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

MeshRenderer::MeshRenderer(MeshKind mesh, MaterialRef material)
    : mesh_(mesh), material_(std::move(material)) {}

void MeshRenderer::OnEnable() {
    if (MeshGrid* grid = scene().meshGridIfAny()) grid->Added(*this);
}

void MeshRenderer::OnDisable() {
    if (MeshGrid* grid = scene().meshGridIfAny()) grid->Removed(*this);
}

Color MeshRenderer::color() const {
    return material_ != nullptr ? material_->color : Color{0.6f, 0.6f, 0.6f, 1};
}

Matrix4x4 MeshRenderer::MeshToWorldMatrix() const {
    const Matrix4x4 world = transform().localToWorldMatrix();
    if (offset == Vector3::zero() && size == Vector3::one()) return world;
    // Offset and size apply first, in the object's own space, so the object's scale and rotation
    // act on them too.
    return world * Matrix4x4::TRS(offset, Quaternion::identity(), size);
}

}  // namespace engine
