#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/MeshRenderer.h"
#include "engine/math/Vector3.h"

namespace render {

struct MeshVertex {
    engine::Vector3 position;
    engine::Vector3 normal;
    float occlusion = 1;  // 1 open, lower in creases and under the mesh: a baked ambient-occlusion cue
};

// Flat-shaded triangles with outward normals; each triangle winds clockwise as seen from outside (the
// left-handed frame's front faces).
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// The mesh of a kind, inside the unit cube around the origin.
MeshData BuildMesh(engine::MeshKind kind);

}  // namespace render
