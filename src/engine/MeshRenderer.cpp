#include "engine/MeshRenderer.h"

#include "engine/Transform.h"

namespace engine {
namespace {
std::array<std::vector<MeshRenderer*>, kMeshKindCount>& Registry() {
    static std::array<std::vector<MeshRenderer*>, kMeshKindCount> lists;
    return lists;
}
}  // namespace

MeshRenderer::MeshRenderer(MeshKind mesh, MaterialRef material)
    : mesh_(mesh), material_(std::move(material)) {}

MeshRenderer::~MeshRenderer() {
    Unregister();  // a scene torn down as a whole does not call OnDisable
}

void MeshRenderer::SetMesh(MeshKind mesh) {
    if (mesh == mesh_) return;
    const bool wasRegistered = registered_;
    Unregister();
    mesh_ = mesh;
    if (wasRegistered) Register();
}

Color MeshRenderer::color() const {
    return material_ != nullptr ? material_->color : Color{0.6f, 0.6f, 0.6f, 1};
}

Matrix4x4 MeshRenderer::MeshToWorldMatrix() const {
    const Matrix4x4 world = transform().localToWorldMatrix();
    if (offset == Vector3::zero() && size == Vector3::one()) return world;
    return world * Matrix4x4::TRS(offset, Quaternion::identity(), size);
}

const std::vector<MeshRenderer*>& MeshRenderer::Active(MeshKind mesh) {
    return Registry()[static_cast<std::size_t>(mesh)];
}

std::size_t MeshRenderer::ActiveCount() {
    std::size_t count = 0;
    for (const auto& list : Registry()) count += list.size();
    return count;
}

void MeshRenderer::OnEnable() {
    Register();
}

void MeshRenderer::OnDisable() {
    Unregister();
}

void MeshRenderer::Register() {
    if (registered_) return;
    auto& list = Registry()[static_cast<std::size_t>(mesh_)];
    slot_ = list.size();
    list.push_back(this);
    registered_ = true;
}

void MeshRenderer::Unregister() {
    if (!registered_) return;
    // Swap with the last so that leaving costs the same however many are drawn.
    auto& list = Registry()[static_cast<std::size_t>(mesh_)];
    MeshRenderer* last = list.back();
    list[slot_] = last;
    last->slot_ = slot_;
    list.pop_back();
    registered_ = false;
}

}  // namespace engine
