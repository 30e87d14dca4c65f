#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"

namespace render {

// What one drawn copy of a mesh needs: its mesh-to-world matrix (column-major) and colour, whose alpha is the
// renderer's opacity.
struct MeshInstance {
    float model[16];
    float color[4];
};

// Gathers the scene's active mesh renderers that the camera can see into one instance list per mesh kind, so
// that each kind draws in one call however many objects there are. Reuses its lists frame after frame.
class SceneBatcher {
  public:
    SceneBatcher();

    void Collect(engine::Scene& scene, const engine::Frustum& frustum);
    // Orders each kind's solid copies nearest first along the view, casters and the others apart, so that
    // the depth test turns away what they hide before it is shaded (cells behind cells; the shaft's rock,
    // which casts nothing, comes after everything in front of it).
    void SortNearFirst(engine::Vector3 eye, engine::Vector3 forward);

    // The solid copies: those casting shadows first, then those that do not.
    const std::vector<MeshInstance>& instances(engine::MeshKind kind) const {
        return lists_[static_cast<std::size_t>(kind)];
    }
    std::size_t casterCount(engine::MeshKind kind) const { return casters_[static_cast<std::size_t>(kind)]; }
    // Those drawn see-through (opacity below 1), apart: they blend over the solid ones.
    const std::vector<MeshInstance>& seeThrough(engine::MeshKind kind) const {
        return seeThrough_[static_cast<std::size_t>(kind)];
    }
    std::size_t visibleCount() const { return visible_; }
    std::size_t culledCount() const { return culled_; }

  private:
    std::array<std::vector<MeshInstance>, engine::kMeshKindCount> lists_;
    std::array<std::vector<MeshInstance>, engine::kMeshKindCount> seeThrough_;
    std::array<std::vector<MeshInstance>, engine::kMeshKindCount> receivers_;  // this frame's non-casters
    std::array<std::size_t, engine::kMeshKindCount> casters_{};
    std::size_t visible_ = 0;
    std::size_t culled_ = 0;
};

}  // namespace render
